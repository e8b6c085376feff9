#pragma once
// A PitchShift that stretches time by picking frames (frame floor(k x tempo)
// of the input for output frame k) and ignores pitch. With no latency and
// tempo 1 it passes samples through unchanged. A latency holds the last
// latencyFrames input frames back until Flush, like a real shifter's start-up.
// GetInputBuffer hands out a buffer of exactly the frames asked for, so a
// sanitizer catches any write past it. It allocates for that on every block,
// on the deck worker too, where the Debug build's real-time checks let it:
// the worker's own rule is shown with shifters that keep it.
#include <memory>
#include <vector>

#include "pluginhost/pitch_shift.h"

namespace testsupport {

class FakePitchShift : public PitchShift {
 public:
  explicit FakePitchShift(int latencyFrames = 0) : latencyFrames_(latencyFrames) {}
  ~FakePitchShift() override;

  void SetDestroyedFlag(bool* flag) { destroyedFlag_ = flag; }

  // What the host did.
  double sampleRate = 0.0;
  int channels = 0;
  double pitch = 1.0;
  double tempo = 1.0;
  long long inputFrames = 0;   // frames fed through PutSamples
  long long outputFrames = 0;  // frames handed out by ReceiveSamples
  int flushCalls = 0;
  int zeroFrameBufferRequests = 0;
  bool putMoreThanBuffer = false;  // PutSamples beyond the last GetInputBuffer

  void SetSampleRate(double hz) override { sampleRate = hz; }
  void SetChannels(int count) override { channels = count; }
  void SetPitch(double ratio) override { pitch = ratio; }
  void Reserved() override {}
  void SetTempo(double ratio) override { tempo = ratio; }
  void Reset() override;
  double* GetInputBuffer(int frames) override;
  void PutSamples(int frames) override;
  void Flush() override;
  bool HasNoInput() override { return inputFrames == 0; }
  int ReceiveSamples(int maxFrames, double* out) override;
  void SetQuality(int mode) override {}
  int GetReservedValue() override { return 0; }

 private:
  int ProduceInto(std::vector<double>* out, int maxFrames, int heldBack);
  int AvailableInputFrames() const { return static_cast<int>(input_.size() / 2); }

  int latencyFrames_;
  std::unique_ptr<double[]> inputBuffer_;
  int inputBufferFrames_ = 0;
  std::vector<double> input_;  // interleaved stereo not yet consumed
  double readPosition_ = 0.0;  // frames into input_
  std::vector<double> flushed_;
  size_t flushedRead_ = 0;
  bool* destroyedFlag_ = nullptr;
};

}  // namespace testsupport
