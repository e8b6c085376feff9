#pragma once
// A deck's source that reads its file through a read-ahead thread. The deck
// worker renders with the GlobalStateLock held, so before it renders it asks
// whether the next chunk would wait for a block the read-ahead is still
// reading; if so it leaves the deck to a later pass instead of holding the
// lock, which the UI needs, for as long as a busy disk takes. What the deck
// plays is the same: what is not read yet cannot be played either way.
namespace engine {

class ReadsAhead {
 public:
  virtual bool NextChunkWaitsForDisk() = 0;

 protected:
  ~ReadsAhead() = default;
};

}  // namespace engine
