#pragma once
// The "pcmsrc" source: decodes the first decodable audio stream of an MP3 or
// FLAC file and delivers interleaved stereo doubles at the output device's
// rate, taken when the source opens. Used by one thread at a time (the host's
// media loader thread).
#include <string>
#include <vector>

#include "media_input.h"
#include "pluginhost/pcm_source.h"
#include "rate_converter.h"
#include "stereo_converter.h"

namespace gen {

class FfmpegPcmSource final : public PcmSource {
 public:
  FfmpegPcmSource();
  ~FfmpegPcmSource() override;

  // Opens the file; false when it cannot be decoded or the host has no
  // output rate (without one, neither the resampler nor the position step
  // has a meaning).
  bool Open(const char* path);

  const char* GetType() override { return ""; }
  const char* GetFileName() override { return path_.c_str(); }
  int GetNumChannels() override { return 2; }
  double GetSampleRate() override { return outputRate_; }
  double GetLength() override;
  int GetBitsPerSample() override;
  double GetPosition() override { return position_; }
  void SetPosition(double seconds) override;
  bool GetReverse() override { return false; }
  void SetReverse(bool) override {}
  int GetSamples(double* buffer, int count) override;
  bool GetReservedFlag() override { return false; }
  int GetReservedValue() override { return 0; }

 private:
  void Close();
  void DecodeNextPacket();
  // The end of the file: what the decoder and the resampler still hold is
  // queued, so the tail of the track is not lost.
  void FinishStream();
  void ReceiveFrames();
  void QueueFrame(const AVFrame* frame);
  size_t QueuedValues() const { return queue_.size() - readOffset_; }

  MediaFile file_;
  int streamIndex_ = -1;
  AVStream* stream_ = nullptr;
  const AVCodec* decoder_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  StereoConverter converter_;
  RateConverter resampler_;
  ResamplerChoice resamplerChoice_;
  SampleBuffer converted_;
  SampleBuffer queue_;
  size_t readOffset_ = 0;  // values of queue_ already handed out
  double outputRate_ = 0.0;
  double fileRate_ = 0.0;
  double position_ = 0.0;
  bool endOfFile_ = false;
  std::string path_;
};

}  // namespace gen
