#pragma once
// The lock over the player, both decks (except their block queues), the
// track clipboard and the replacement of a deck by a fresh one.
//
// Locks are only ever nested in this order:
//   LoaderWorkerLock -> GlobalStateLock -> DeckSwapLock -> DeckQueueLock
// The audio thread takes only DeckSwapLock (for one render callback) and the
// decks' DeckQueueLocks, never the GlobalStateLock, so it never waits for the
// UI, the media loader or the deck worker, which may hold this lock for
// milliseconds. Starting and stopping the audio system happen outside this
// lock, because stopping joins the deck worker, which takes it.
//
// Recursive because callers nest naturally (a key action that holds it calls
// an eject that a loader path also calls with the lock held).
//
// All three inherit priority: the deck worker and the audio thread run at
// real-time priority where the system allows it, and the UI and the media
// loader, which share these locks with them, do not. Each is made for the
// real-time threads that may take it (kDeckWorker for this one,
// kAudioAndDeckWorker for the other two), which the Debug build checks.
#include <mutex>

#include "platform/priority_inheriting_mutex.h"

namespace engine {

// With BRANSOMELLE_LOCK_HOLDS set in the environment at start, the longest
// hold of each thread is kept and printed to the standard error at exit, for
// the benchmarks; otherwise the lock costs one flag test more.
class GlobalStateMutex : public platform::RecursivePriorityInheritingMutex {
 public:
  using RecursivePriorityInheritingMutex::RecursivePriorityInheritingMutex;
  void lock();
  bool try_lock();
  void unlock();
};
GlobalStateMutex& GlobalStateLock();

// DeckSwapLock and each deck's DeckQueueLock.
using DeckMutex = platform::PriorityInheritingMutex;

}  // namespace engine
