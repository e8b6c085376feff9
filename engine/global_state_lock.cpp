#include "engine/global_state_lock.h"

namespace engine {

GlobalStateMutex& GlobalStateLock() {
  // Constructed on first use, before any thread but the main one exists, and
  // never destroyed: threads that outlive static destruction can still use it.
  static GlobalStateMutex* lock = new GlobalStateMutex(platform::RealTimeLockUse::kDeckWorker);
  return *lock;
}

}  // namespace engine
