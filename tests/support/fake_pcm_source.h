#pragma once
// A PcmSource over interleaved stereo samples held in memory. Forward reads
// hand out values in order (optionally a limited, even odd, number a call);
// reverse reads hand out whole frames backwards from the position, keeping
// left and right in place within each frame.
#include <functional>
#include <string>
#include <vector>

#include "pluginhost/pcm_source.h"

namespace testsupport {

class FakePcmSource : public PcmSource {
 public:
  FakePcmSource(std::vector<double> interleavedStereo, double sampleRate);
  // A long constant track that is not held in memory.
  FakePcmSource(long long frames, double left, double right, double sampleRate);
  ~FakePcmSource() override;

  // At most this many values per GetSamples call (0 = no limit).
  void SetMaxValuesPerCall(int values) { maxValuesPerCall_ = values; }
  // Set to true when the object is destroyed.
  void SetDestroyedFlag(bool* flag) { destroyedFlag_ = flag; }
  int FrameCount() const { return static_cast<int>(frameCount_); }
  // Called at the start of every GetSamples (for example to cancel a job or
  // to slow a reader down).
  std::function<void()> onGetSamples;
  int getSamplesCalls = 0;
  int setPositionCalls = 0;

  const char* GetType() override { return "FAKE"; }
  const char* GetFileName() override { return ""; }
  int GetNumChannels() override { return 2; }
  double GetSampleRate() override { return rate_; }
  double GetLength() override { return FrameCount() / rate_; }
  int GetBitsPerSample() override { return 64; }
  double GetPosition() override { return static_cast<double>(valueIndex_) / 2.0 / rate_; }
  void SetPosition(double seconds) override;
  bool GetReverse() override { return reverse_; }
  void SetReverse(bool reverse) override { reverse_ = reverse; }
  int GetSamples(double* buffer, int count) override;
  bool GetReservedFlag() override { return false; }
  int GetReservedValue() override { return 0; }

 private:
  double ValueAt(size_t index) const;

  std::vector<double> values_;
  long long frameCount_ = 0;
  double constant_[2] = {0.0, 0.0};
  double rate_;
  size_t valueIndex_ = 0;
  bool reverse_ = false;
  int maxValuesPerCall_ = 0;
  bool* destroyedFlag_ = nullptr;
};

// Frame i: left = (i + 1) / 65536, right = -left. Exact in doubles and
// different in every frame, so order and gain can be checked exactly.
std::vector<double> MakeRampSignal(int frames);
// A constant signal: every frame (left, right).
std::vector<double> MakeConstantSignal(int frames, double left, double right);

}  // namespace testsupport
