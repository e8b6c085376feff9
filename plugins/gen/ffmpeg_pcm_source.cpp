#include "ffmpeg_pcm_source.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "module_state.h"

namespace gen {
namespace {

// Far beyond any track (about 30 years), yet in microseconds, and rescaled
// to any stream's time base, still well inside 64 bits.
constexpr double kMaxSeekSeconds = 1e9;

constexpr int kDecoderThreads = 2;

// Samples of these formats hold no more precision than a 32-bit float.
bool FitsFloat(int format) {
  switch (static_cast<AVSampleFormat>(format)) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP:
      return true;
    default:
      return false;
  }
}

// The file rates a track can have. A file can declare any rate, and one far
// outside these (1 Hz, 100 MHz) makes a single decoded frame resample into
// gigabytes of samples or of filter, so such a stream is not played.
constexpr double kLowestFileRateHz = 1000.0;
constexpr double kHighestFileRateHz = 1048575.0;

bool PlayableFileRate(double hz) { return hz >= kLowestFileRateHz && hz <= kHighestFileRateHz; }

bool RatesEqual(double a, double b) {
  return std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * DBL_EPSILON;
}

// Whether a frame decoded while seeking starts after the target time. A frame
// without a timestamp ends the skipping, so seeking in a file without
// timestamps stops early instead of running to its end.
bool FrameStartsAfter(const AVFrame* frame, AVRational timeBase, double target) {
  int64_t stamp = frame->pkt_dts != AV_NOPTS_VALUE ? frame->pkt_dts : frame->best_effort_timestamp;
  if (stamp == AV_NOPTS_VALUE) return true;
  double start = static_cast<double>(timeBase.num) * static_cast<double>(stamp) / timeBase.den;
  return start - target > std::max(std::fabs(target), std::fabs(start)) * DBL_EPSILON;
}

}  // namespace

FfmpegPcmSource::FfmpegPcmSource() = default;
FfmpegPcmSource::~FfmpegPcmSource() { Close(); }

void FfmpegPcmSource::Close() {
  file_.Close();
  avcodec_free_context(&codec_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  stream_ = nullptr;
  decoder_ = nullptr;
  streamIndex_ = -1;
  queue_.clear();
  readOffset_ = 0;
  endOfFile_ = false;
}

bool FfmpegPcmSource::Open(const char* path) {
  Close();
  outputRate_ = HardwareSampleRate();
  path_ = path ? path : "";
  if (!(outputRate_ > 0.0) || !std::isfinite(outputRate_)) return false;
  if (!file_.Open(path_)) return false;

  streamIndex_ = file_.FindDecodableStream(AVMEDIA_TYPE_AUDIO, &decoder_);
  if (streamIndex_ < 0) return false;
  stream_ = file_.format()->streams[streamIndex_];

  codec_ = avcodec_alloc_context3(decoder_);
  if (!codec_ || avcodec_parameters_to_context(codec_, stream_->codecpar) < 0) return false;
  // The decoder needs the packets' time base to keep frame timestamps right
  // where it trims the encoder's delay and padding.
  codec_->pkt_timebase = stream_->time_base;
  // Decoders that can (FLAC among them) decode on FFmpeg's own threads, so
  // that decoding runs beside the loader's cache, peaks and loudness work
  // instead of before it; a track is then ready in little more than the
  // time of that work. Two threads keep pace with the loader; more would
  // only take cores from the decks.
  codec_->thread_count = kDecoderThreads;
  codec_->thread_type = FF_THREAD_FRAME;
  if (avcodec_open2(codec_, decoder_, nullptr) < 0) return false;
  if (!converter_.Configure(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate)) return false;

  fileRate_ = stream_->codecpar->sample_rate;
  if (!PlayableFileRate(fileRate_)) return false;
  resamplerChoice_ = ChooseResampler(ResamplerSinc());
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  return packet_ && frame_;
}

double FfmpegPcmSource::GetLength() {
  return static_cast<double>(file_.DurationMicroseconds()) / AV_TIME_BASE;
}

int FfmpegPcmSource::GetBitsPerSample() {
  if (!stream_) return 0;
  switch (static_cast<AVSampleFormat>(stream_->codecpar->format)) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P:
      return 8;
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
      return 16;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P:
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP:
      return 32;
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP:
      return 64;
    default:
      return 0;
  }
}

void FfmpegPcmSource::QueueFrame(const AVFrame* frame) {
  // The frame's own rate: joined streams may change it mid-track.
  double inputRate = frame->sample_rate > 0 ? frame->sample_rate : fileRate_;
  if (!PlayableFileRate(inputRate)) return;
  const bool resampling = !RatesEqual(inputRate, outputRate_);
  if (resampling && !resamplerChoice_.linear) {
    // The sinc filter takes the decoded frame as it is.
    if (resampler_.ConfigureForFrames(inputRate, outputRate_, resamplerChoice_, frame->ch_layout,
                                      static_cast<AVSampleFormat>(frame->format), FitsFloat(frame->format),
                                      &queue_))
      resampler_.ProcessFrame(frame, &queue_);
    return;
  }
  if (!converter_.Convert(frame, &converted_) || converted_.empty()) return;
  if (!resampling) {
    resampler_.Drain(&queue_);
    queue_.insert(queue_.end(), converted_.begin(), converted_.end());
    return;
  }
  if (!resampler_.Configure(inputRate, outputRate_, resamplerChoice_, FitsFloat(frame->format), &queue_))
    return;
  resampler_.Process(converted_.data(), static_cast<int>(converted_.size() / 2), &queue_);
}

void FfmpegPcmSource::ReceiveFrames() {
  while (avcodec_receive_frame(codec_, frame_) == 0) {
    QueueFrame(frame_);
    av_frame_unref(frame_);
  }
}

void FfmpegPcmSource::FinishStream() {
  endOfFile_ = true;
  if (avcodec_send_packet(codec_, nullptr) >= 0) ReceiveFrames();
  resampler_.Drain(&queue_);
}

void FfmpegPcmSource::DecodeNextPacket() {
  if (endOfFile_ || !codec_) return;
  if (file_.ReadPacketOf(streamIndex_, packet_) == PacketRead::End) {
    FinishStream();
    return;
  }
  int sent = avcodec_send_packet(codec_, packet_);
  av_packet_unref(packet_);
  if (sent < 0) return;
  ReceiveFrames();
}

int FfmpegPcmSource::GetSamples(double* buffer, int count) {
  if (!buffer || count <= 0 || !codec_) return 0;
  while (QueuedValues() < static_cast<size_t>(count) && !endOfFile_) DecodeNextPacket();

  size_t n = std::min(QueuedValues(), static_cast<size_t>(count));
  if (n > 0) std::memcpy(buffer, queue_.data() + readOffset_, n * sizeof(double));
  readOffset_ += n;
  if (readOffset_ >= queue_.size()) {
    queue_.clear();
    readOffset_ = 0;
  } else if (readOffset_ * 2 >= queue_.size()) {
    // Compacting only past the half keeps most calls to a plain copy.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(readOffset_));
    readOffset_ = 0;
  }

  double length = GetLength();
  if (endOfFile_ && QueuedValues() < 1 && length > 0.0)
    position_ = length;
  else
    position_ += static_cast<double>(n) / outputRate_ / 2.0;
  return static_cast<int>(n);
}

void FfmpegPcmSource::SetPosition(double seconds) {
  if (!codec_) return;
  if (!std::isfinite(seconds)) seconds = 0.0;
  endOfFile_ = false;
  queue_.clear();
  readOffset_ = 0;

  // Limited before it becomes an integer: a huge target would not fit one.
  const double target = std::clamp(seconds, -kMaxSeekSeconds, kMaxSeekSeconds);
  av_seek_frame(file_.format(), -1, static_cast<int64_t>(target * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(codec_);

  // Frames up to and including the first one that starts after the target
  // are decoded and dropped; decoding then resumes with the next packet.
  bool passedTarget = false;
  while (!passedTarget) {
    if (file_.ReadPacketOf(streamIndex_, packet_) == PacketRead::End) {
      endOfFile_ = true;
      break;
    }
    int sent = avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    if (sent < 0) continue;
    while (avcodec_receive_frame(codec_, frame_) == 0) {
      if (FrameStartsAfter(frame_, stream_->time_base, seconds)) passedTarget = true;
      av_frame_unref(frame_);
    }
  }
  position_ = seconds;
}

}  // namespace gen
