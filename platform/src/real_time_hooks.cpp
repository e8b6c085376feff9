// The marks, and the Debug build's hooks that see what a marked thread
// does: in a file of its own, which only a program that marks its threads
// takes in, so that a plug-in, which links the checks through the file
// reader, installs no hook of its own that would outlive its unloading.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/real_time_thread.h"
#include "real_time_mark.h"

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

void MarkCurrentThread(RealTimeThread thread) { currentMark = thread; }

RealTimeThreadMark::RealTimeThreadMark(RealTimeThread thread) : previous_(currentMark) {
  currentMark = thread;
}

RealTimeThreadMark::~RealTimeThreadMark() { currentMark = previous_; }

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
