#pragma once
// Marks for the threads that keep the sound going, and the checks that hold
// them to their rules in the Debug build.
//
// The audio thread (the output's stream callback, while it runs the host's
// mixer) and the deck worker each carry a thread-local mark. In the Debug
// build a marked thread that allocates, takes a lock not made for it, reads
// a file or waits on a condition variable ends the program at once with a
// message naming the thread and the fault, so a slip shows in the first test that reaches it instead of as a
// rare click on a busy machine. The release build keeps the marks (they cost
// a thread-local store) and checks nothing.
//
// Allocations are seen through the global operator new, and in the
// sanitizer build through the sanitizer's allocator, which also sees the C
// allocations of every library and plug-in. Locks are seen in the
// PriorityInheritingMutex, which names the threads it is made for, and in
// the C library's mutex lock, where a marked thread may take only a
// priority-inheriting mutex; waits in the C library's condition variable
// waits, from any library; file reads in the readers' read call.
#include <cstdint>

namespace platform {

enum class RealTimeThread : uint8_t {
  kNone,
  kAudio,       // the stream callback, while it runs the host's mixer
  kDeckWorker,  // the thread that fills the decks' queues
};

// Which real-time threads may take a lock. Every other thread may take any.
enum class RealTimeLockUse : uint8_t {
  kNoRealTimeThread,    // held for long stretches or around slow work
  kDeckWorker,          // held for milliseconds, never by the audio thread
  kAudioAndDeckWorker,  // held only for short operations
};

RealTimeThread CurrentRealTimeThread();
// Marks the calling thread for the rest of its life (or until marked again).
void MarkCurrentThread(RealTimeThread thread);

// Marks the calling thread for a scope and restores the mark it had.
class RealTimeThreadMark {
 public:
  explicit RealTimeThreadMark(RealTimeThread thread);
  ~RealTimeThreadMark();
  RealTimeThreadMark(const RealTimeThreadMark&) = delete;
  RealTimeThreadMark& operator=(const RealTimeThreadMark&) = delete;

 private:
  RealTimeThread previous_;
};

// Lets a marked thread allocate within a scope, where its rules allow it
// (the deck worker warming a deck that does not play yet). Nests.
class RealTimeAllocationPermit {
 public:
  explicit RealTimeAllocationPermit(bool permit = true);
  ~RealTimeAllocationPermit();
  RealTimeAllocationPermit(const RealTimeAllocationPermit&) = delete;
  RealTimeAllocationPermit& operator=(const RealTimeAllocationPermit&) = delete;

 private:
  bool permit_;
};

// Debug build: ends the program when the calling thread is marked and may
// not take a lock of that use. Release build: nothing.
void CheckRealTimeLockUse(RealTimeLockUse use);
// Debug build: ends the program when the calling thread is marked and holds
// no allocation permit. Release build: nothing. Called from the allocator
// hooks; allocates nothing itself.
void CheckRealTimeAllocation();
// Debug build: ends the program when the calling thread is marked. Release
// build: nothing. Called by the file readers before every read.
void CheckRealTimeFileRead();

}  // namespace platform
