#include "platform/real_time_thread.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRANSOMELLE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRANSOMELLE_ADDRESS_SANITIZER 1
#endif

#if !defined(NDEBUG) && defined(BRANSOMELLE_ADDRESS_SANITIZER)
// The sanitizer runtime's, declared here: GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace platform {

namespace {

// Constant-initialised, so that reading them needs no initialisation call
// and allocates nothing, even from inside the allocator.
thread_local RealTimeThread currentMark = RealTimeThread::kNone;
thread_local int allocationPermits = 0;

[[maybe_unused]] const char* ThreadName(RealTimeThread thread) {
  return thread == RealTimeThread::kAudio ? "the audio thread" : "the deck worker";
}

// Writes the message with write(2) alone and aborts: the allocator and the
// stream library are exactly what the faulty thread must not use.
[[maybe_unused]] [[noreturn]] void Fault(RealTimeThread thread, const char* what) {
  const char* parts[] = {"real-time rule broken: ", ThreadName(thread), " ", what, "\n"};
  for (const char* part : parts) {
    const ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
    (void)ignored;
  }
  std::abort();
}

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

void MarkCurrentThread(RealTimeThread thread) { currentMark = thread; }

RealTimeThreadMark::RealTimeThreadMark(RealTimeThread thread) : previous_(currentMark) {
  currentMark = thread;
}

RealTimeThreadMark::~RealTimeThreadMark() { currentMark = previous_; }

RealTimeAllocationPermit::RealTimeAllocationPermit(bool permit) : permit_(permit) {
  if (permit_) ++allocationPermits;
}

RealTimeAllocationPermit::~RealTimeAllocationPermit() {
  if (permit_) --allocationPermits;
}

#ifdef NDEBUG

void CheckRealTimeLockUse(RealTimeLockUse) {}
void CheckRealTimeAllocation() {}

#else

void CheckRealTimeLockUse(RealTimeLockUse use) {
  const RealTimeThread thread = currentMark;
  if (thread != RealTimeThread::kNone && !MayTake(thread, use)) Fault(thread, "took a lock not made for it");
}

void CheckRealTimeAllocation() {
  const RealTimeThread thread = currentMark;
  if (thread != RealTimeThread::kNone && allocationPermits == 0) Fault(thread, "allocated memory");
}

#endif

}  // namespace platform

#ifndef NDEBUG
#ifdef BRANSOMELLE_ADDRESS_SANITIZER

namespace {

void CheckEveryAllocation(const volatile void*, size_t) { platform::CheckRealTimeAllocation(); }
// The runtime takes the two hooks only as a pair.
void IgnoreRelease(const volatile void*) {}

// The sanitizer's allocator serves every module of the process, so its hook
// sees the plug-ins' allocations and the C libraries' as well.
[[maybe_unused]] const bool allocationHookInstalled = [] {
  __sanitizer_install_malloc_and_free_hooks(CheckEveryAllocation, IgnoreRelease);
  return true;
}();

}  // namespace

#else

// Weak, so that a test that counts allocations with operator new of its own
// keeps its definition.
namespace {

void* CheckedAllocate(std::size_t size) noexcept {
  platform::CheckRealTimeAllocation();
  return std::malloc(size ? size : 1);
}

}  // namespace

__attribute__((weak)) void* operator new(std::size_t size) {
  if (void* memory = CheckedAllocate(size)) return memory;
  throw std::bad_alloc();
}
__attribute__((weak)) void* operator new[](std::size_t size) {
  if (void* memory = CheckedAllocate(size)) return memory;
  throw std::bad_alloc();
}
__attribute__((weak)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CheckedAllocate(size);
}
__attribute__((weak)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CheckedAllocate(size);
}

#endif
#endif
