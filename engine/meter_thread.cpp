/*
 * Passes blocks of samples to a measuring thread through a ring of batches. Add copies blocks into
 * the slot at handedOver_ and hands it over once it is full; Run measures batches in order and
 * advances measured_. Finish and the destructor both end in Stop, the first measuring what is
 * left, the second dropping it.
 */
#include "engine/meter_thread.h"

#include "engine/loudness_meter.h"

namespace engine {

MeterThread::MeterThread(LoudnessMeter& meter) : meter_(meter) {
  thread_ = std::thread([this] { Run(); });
}

MeterThread::~MeterThread() { Stop(false); }

void MeterThread::Add(const double* values, int frames) {
  if (frames <= 0) return;
  // The batch being filled is handedOver_'s slot; the thread does not look
  // at it until it is handed over.
  long filling;
  {
    std::unique_lock<std::mutex> hold(lock_);
    filling = handedOver_;
    // With handedOver_ at 6 and measured_ at 2, slot 6 % 4 = 2 still holds unmeasured batch 2, so
    // Add waits.
    changed_.wait(hold, [&] { return filling - measured_ < kBatches || dropRest_; });
    if (dropRest_) return;
  }
  Batch& batch = batches_[filling % kBatches];
  batch.values.insert(batch.values.end(), values, values + static_cast<size_t>(frames) * 2);
  batch.blockFrames.push_back(frames);
  if (static_cast<int>(batch.blockFrames.size()) == kBlocksPerBatch) HandOverFilling();
}

void MeterThread::HandOverFilling() {
  std::lock_guard<std::mutex> hold(lock_);
  if (batches_[handedOver_ % kBatches].blockFrames.empty()) return;
  ++handedOver_;
  changed_.notify_all();
}

void MeterThread::Finish() { Stop(true); }

void MeterThread::Stop(bool measureEverything) {
  if (!thread_.joinable()) return;
  // Before closing_ is set, or Run could find nothing pending and return without the last,
  // part-filled batch.
  if (measureEverything) HandOverFilling();
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
    if (!measureEverything) dropRest_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void MeterThread::Run() {
  for (;;) {
    long next;
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [&] { return measured_ < handedOver_ || closing_ || dropRest_; });
      if (dropRest_ || measured_ == handedOver_) return;
      next = measured_;
    }
    Batch& batch = batches_[next % kBatches];
    const double* values = batch.values.data();
    for (int frames : batch.blockFrames) {
      meter_.AddFrames(values, frames);
      values += static_cast<size_t>(frames) * 2;
    }
    // Cleared before measured_ advances, since that lets Add refill the slot. The vectors keep
    // their capacity for reuse.
    batch.values.clear();
    batch.blockFrames.clear();
    std::lock_guard<std::mutex> hold(lock_);
    ++measured_;
    changed_.notify_all();
  }
}

}  // namespace engine
