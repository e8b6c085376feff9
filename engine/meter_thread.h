#pragma once
// Runs a job's loudness measurement beside its decoding: the loader thread
// hands each decoded block over (a copy), and a thread of this object's own
// feeds the blocks to the meter in the same order and sizes as the loader
// would. The meter is used by that thread alone from construction until
// Finish or destruction, and by the loader thread again after; so a meter
// is never used by two threads at once.
//
// libebur128's filters take about as long as decoding and resampling
// together; run in line they make up a third of a track's preparation.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class LoudnessMeter;

class MeterThread {
 public:
  // The meter must have been started (LoudnessMeter::Start).
  explicit MeterThread(LoudnessMeter& meter);
  // Drops what has not been measured yet and joins the thread (a cancelled
  // or failed job).
  ~MeterThread();
  MeterThread(const MeterThread&) = delete;
  MeterThread& operator=(const MeterThread&) = delete;

  // Hands frames of interleaved stereo values over for one
  // LoudnessMeter::AddFrames call; waits while the thread is a few blocks
  // behind, so memory stays bounded. Loader thread only.
  void Add(const double* values, int frames);
  // Waits until everything handed over has been measured and joins the
  // thread; the meter belongs to the caller again.
  void Finish();

 private:
  // Several of the job's blocks go over at once, so the two threads meet
  // a few hundred times a track, not once per block.
  static constexpr int kBlocksPerBatch = 8;
  static constexpr int kBatches = 4;
  struct Batch {
    std::vector<double> values;
    std::vector<int> blockFrames;  // the frames of each block, in order
  };

  void Run();
  void HandOverFilling();
  void Stop(bool measureEverything);

  LoudnessMeter& meter_;
  Batch batches_[kBatches];
  std::mutex lock_;
  std::condition_variable changed_;
  // Batches handed over and taken, counted from the start; batch n lives in
  // batches_[n % kBatches]. Guarded by lock_.
  long handedOver_ = 0;
  long measured_ = 0;
  bool closing_ = false;
  bool dropRest_ = false;
  std::thread thread_;
};

}  // namespace engine
