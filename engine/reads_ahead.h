#pragma once
// A deck's source whose file is read on a thread of its own. The deck worker
// never reads a file or waits for one: before it renders, it asks whether
// the next chunk is in memory yet; when it is not, the chunk has been asked
// for, and the worker leaves the deck to a later pass. What the deck plays
// is the same: what is not read yet cannot be played either way.
namespace engine {

class ReadsAhead {
 public:
  // Points whose first chunks are kept in memory: the cue point and the four
  // hot cues.
  static constexpr int kKeptPoints = 5;

  // True when the next chunk is not in memory yet (it has then been asked
  // for); false once it is, at the end, and after a lasting failure.
  virtual bool NextChunkWaitsForDisk() = 0;
  // Keeps the first chunks at seconds (negative: none) in memory for the
  // point (0 the cue point, 1 .. 4 the hot cues), so that a jump there plays
  // without waiting for the disk. Not on the deck worker: it may allocate.
  virtual void KeepInMemory(int point, double seconds) = 0;

 protected:
  ~ReadsAhead() = default;
};

}  // namespace engine
