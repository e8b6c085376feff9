/*
 * Turns the stereo frames the host puts in into output frames by stepping a read position through
 * them, with tempo as the step. PutSamples appends the block last handed out to input_,
 * ReceiveSamples takes frames out through ProduceInto, and Flush moves what is left, held-back
 * frames included, to flushed_, which ReceiveSamples empties first so that the order is kept. The
 * counters go on across Reset.
 */
#include "support/fake_pitch_shift.h"

#include <algorithm>
#include <cmath>

#include "platform/real_time_thread.h"

namespace testsupport {

FakePitchShift::~FakePitchShift() {
  if (destroyedFlag_) *destroyedFlag_ = true;
}

void FakePitchShift::Reset() {
  input_.clear();
  readPosition_ = 0.0;
  flushed_.clear();
  flushedRead_ = 0;
}

double* FakePitchShift::GetInputBuffer(int frames) {
  platform::RealTimeAllocationPermit allocatesOnPurpose;
  if (frames <= 0) {
    ++zeroFrameBufferRequests;
    inputBuffer_.reset();
    inputBufferFrames_ = 0;
    return nullptr;
  }
  inputBuffer_.reset(new double[static_cast<size_t>(frames) * 2]);
  inputBufferFrames_ = frames;
  return inputBuffer_.get();
}

void FakePitchShift::PutSamples(int frames) {
  platform::RealTimeAllocationPermit allocatesOnPurpose;
  if (frames <= 0) return;
  // Clamped so that the copy stays inside the block last handed out; before the first
  // GetInputBuffer, or after a request for 0 frames, that leaves nothing to copy.
  if (frames > inputBufferFrames_) {
    putMoreThanBuffer = true;
    frames = inputBufferFrames_;
  }
  input_.insert(input_.end(), inputBuffer_.get(), inputBuffer_.get() + static_cast<size_t>(frames) * 2);
  inputFrames += frames;
}

int FakePitchShift::ProduceInto(std::vector<double>* out, int maxFrames, int heldBack) {
  const double step = tempo > 0.0 ? tempo : 1.0;
  int produced = 0;
  while (produced < maxFrames) {
    const int frame = static_cast<int>(readPosition_);
    if (frame >= AvailableInputFrames() - heldBack) break;
    out->push_back(input_[2 * frame]);
    out->push_back(input_[2 * frame + 1]);
    readPosition_ += step;
    ++produced;
  }
  // Drop what lies wholly behind the read position.
  const int consumed = std::min(static_cast<int>(readPosition_), AvailableInputFrames());
  // At tempo 2 with 3 frames of input and none held back, frames 0 and 2 go out and the position
  // reaches 4. Only 3 frames exist to erase, so 1 stays in readPosition_ and the next block starts
  // at its frame 1.
  input_.erase(input_.begin(), input_.begin() + 2 * consumed);
  readPosition_ -= consumed;
  return produced;
}

void FakePitchShift::Flush() {
  platform::RealTimeAllocationPermit allocatesOnPurpose;
  ++flushCalls;
  std::vector<double> tail;
  ProduceInto(&tail, 1 << 30, 0);
  flushed_.insert(flushed_.end(), tail.begin(), tail.end());
  input_.clear();
  readPosition_ = 0.0;
}

int FakePitchShift::ReceiveSamples(int maxFrames, double* out) {
  platform::RealTimeAllocationPermit allocatesOnPurpose;
  int written = 0;
  while (written < maxFrames && flushedRead_ + 2 <= flushed_.size()) {
    out[2 * written] = flushed_[flushedRead_];
    out[2 * written + 1] = flushed_[flushedRead_ + 1];
    flushedRead_ += 2;
    ++written;
  }
  if (flushedRead_ >= flushed_.size()) {
    flushed_.clear();
    flushedRead_ = 0;
  }
  if (written < maxFrames) {
    std::vector<double> produced;
    const int frames = ProduceInto(&produced, maxFrames - written, latencyFrames_);
    std::copy(produced.begin(), produced.end(), out + 2 * written);
    written += frames;
  }
  outputFrames += written;
  return written;
}

}  // namespace testsupport
