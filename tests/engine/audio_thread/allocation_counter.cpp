/*
 * The operator new forms here take memory from malloc and add to a per-thread count while that
 * thread's flag is up; AllocationWatch raises and lowers the flag.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool watching = false;
thread_local int64_t allocations = 0;

void* Allocate(std::size_t size) {
  if (watching) ++allocations;
  // malloc(0) may return null, which would throw here though memory is left, so size 0 asks for 1
  // byte.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (watching) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (watching) ++allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace audiothreadtest {

AllocationWatch::AllocationWatch() {
  // A second watch nested on the same thread would restart the outer one's count, and its end
  // would stop the counting.
  allocations = 0;
  watching = true;
}

AllocationWatch::~AllocationWatch() { watching = false; }

// Reads the calling thread's count, so call it on the thread that made the watch.
int64_t AllocationWatch::count() const { return allocations; }

}  // namespace audiothreadtest
