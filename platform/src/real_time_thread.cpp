#include "platform/real_time_thread.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "real_time_mark.h"

namespace platform {

// Constant-initialised, so that reading them needs no initialisation call
// and allocates nothing, even from inside the allocator.
thread_local RealTimeThread currentMark = RealTimeThread::kNone;
thread_local int allocationPermits = 0;

namespace {

const char* ThreadName(RealTimeThread thread) {
  return thread == RealTimeThread::kAudio ? "the audio thread" : "the deck worker";
}

}  // namespace

// Writes the message with write(2) alone and aborts: the allocator and the
// stream library are exactly what the faulty thread must not use.
void RealTimeFault(RealTimeThread thread, const char* what) {
  const char* parts[] = {"real-time rule broken: ", ThreadName(thread), " ", what, "\n"};
  for (const char* part : parts) {
    const ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
    (void)ignored;
  }
  std::abort();
}

namespace {

[[maybe_unused]] bool MayTake(RealTimeThread thread, RealTimeLockUse use) {
  switch (use) {
    case RealTimeLockUse::kAudioAndDeckWorker:
      return true;
    case RealTimeLockUse::kDeckWorker:
      return thread == RealTimeThread::kDeckWorker;
    case RealTimeLockUse::kNoRealTimeThread:
      break;
  }
  return false;
}

}  // namespace

RealTimeThread CurrentRealTimeThread() { return currentMark; }

RealTimeAllocationPermit::RealTimeAllocationPermit(bool permit) : permit_(permit) {
  if (permit_) ++allocationPermits;
}

RealTimeAllocationPermit::~RealTimeAllocationPermit() {
  if (permit_) --allocationPermits;
}

#ifdef NDEBUG

void CheckRealTimeLockUse(RealTimeLockUse) {}
void CheckRealTimeAllocation() {}
void CheckRealTimeFileRead() {}

#else

void CheckRealTimeLockUse(RealTimeLockUse use) {
  const RealTimeThread thread = currentMark;
  if (thread != RealTimeThread::kNone && !MayTake(thread, use))
    RealTimeFault(thread, "took a lock not made for it");
}

void CheckRealTimeAllocation() {
  const RealTimeThread thread = currentMark;
  if (thread != RealTimeThread::kNone && allocationPermits == 0) RealTimeFault(thread, "allocated memory");
}

void CheckRealTimeFileRead() {
  const RealTimeThread thread = currentMark;
  if (thread != RealTimeThread::kNone) RealTimeFault(thread, "read a file");
}

#endif

}  // namespace platform
