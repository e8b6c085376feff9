#pragma once
// Counts the allocations a thread makes while it watches itself. This
// executable replaces the global operator new and delete to do so, which is
// why the audio-thread tests are an executable of their own.
#include <cstdint>

namespace audiothreadtest {

// Allocations made on the calling thread while the object lives.
class AllocationWatch {
 public:
  AllocationWatch();
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  int64_t count() const;
};

}  // namespace audiothreadtest
