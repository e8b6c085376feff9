/*
 * Plays samples from memory, or a constant pair, through the PcmSource interface. Both
 * constructors set frameCount_, and ValueAt hides which kind it is from GetSamples. The position,
 * valueIndex_, counts single values, two to a frame; SetPosition and both reading directions share
 * it, so a change of direction goes on from where the last read stopped.
 */
#include "support/fake_pcm_source.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

FakePcmSource::FakePcmSource(std::vector<double> interleavedStereo, double sampleRate)
    : values_(std::move(interleavedStereo)), rate_(sampleRate) {
  // Drops a last left value without its right one: 5 values become 4, or 2 frames.
  values_.resize(values_.size() / 2 * 2);
  frameCount_ = static_cast<long long>(values_.size() / 2);
}

FakePcmSource::FakePcmSource(long long frames, double left, double right, double sampleRate)
    : frameCount_(frames), constant_{left, right}, rate_(sampleRate) {}

double FakePcmSource::ValueAt(size_t index) const {
  // The constant track leaves values_ empty; even indexes are left and odd ones right.
  return values_.empty() ? constant_[index % 2] : values_[index];
}

FakePcmSource::~FakePcmSource() {
  if (destroyedFlag_) *destroyedFlag_ = true;
}

void FakePcmSource::SetPosition(double seconds) {
  ++setPositionCalls;
  // Rounds to the nearest frame, so that a time computed as frame / rate finds its frame again
  // despite rounding errors.
  double frame = std::floor(seconds * rate_ + 0.5);
  frame = std::clamp(frame, 0.0, static_cast<double>(FrameCount()));
  valueIndex_ = static_cast<size_t>(frame) * 2;
}

int FakePcmSource::GetSamples(double* buffer, int count) {
  ++getSamplesCalls;
  // Runs before the position and the direction are read, so a change the callback makes to them
  // counts for this very call.
  if (onGetSamples) onGetSamples();
  if (count <= 0) return 0;
  int limit = count;
  if (maxValuesPerCall_ > 0) limit = std::min(limit, maxValuesPerCall_);
  if (!reverse_) {
    // Counted in values, so an odd limit can stop between left and right, and the next forward
    // read goes on with the right value. At the end this is 0, and so is the result.
    const long long available = frameCount_ * 2 - static_cast<long long>(valueIndex_);
    const int n = static_cast<int>(std::min<long long>(limit, available));
    for (int i = 0; i < n; ++i) buffer[i] = ValueAt(valueIndex_ + static_cast<size_t>(i));
    valueIndex_ += static_cast<size_t>(n);
    return n;
  }
  // Backwards in whole frames from the frame before the position.
  const int startFrame = static_cast<int>(valueIndex_ / 2);
  // Halving drops an odd value. From frame 3 with a limit of 5, this gives 2 frames, 2 and then 1;
  // the position becomes frame 1 and 4 is returned.
  const int frames = std::min(limit / 2, startFrame);
  for (int k = 0; k < frames; ++k) {
    const int frame = startFrame - 1 - k;
    buffer[2 * k] = ValueAt(2 * static_cast<size_t>(frame));
    buffer[2 * k + 1] = ValueAt(2 * static_cast<size_t>(frame) + 1);
  }
  valueIndex_ = static_cast<size_t>(startFrame - frames) * 2;
  return frames * 2;
}

std::vector<double> MakeRampSignal(int frames) {
  std::vector<double> values(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    // i + 1 keeps the first frame from being zero, so it can be told from silence.
    values[2 * i] = (i + 1) / 65536.0;
    values[2 * i + 1] = -(i + 1) / 65536.0;
  }
  return values;
}

std::vector<double> MakeConstantSignal(int frames, double left, double right) {
  std::vector<double> values(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    values[2 * i] = left;
    values[2 * i + 1] = right;
  }
  return values;
}

}  // namespace testsupport
