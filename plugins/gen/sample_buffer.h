#pragma once
// Interleaved doubles on their way from the decoder to GetSamples. Growing
// the buffer leaves the new values unset, because every writer (the
// converters, the resampler) fills them at once: zeroing them first cost
// about as much as one more pass over every decoded sample.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace gen {

template <typename T>
struct UnsetOnGrowthAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetOnGrowthAllocator<U>;
  };
  UnsetOnGrowthAllocator() = default;
  template <typename U>
  UnsetOnGrowthAllocator(const UnsetOnGrowthAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};

using SampleBuffer = std::vector<double, UnsetOnGrowthAllocator<double>>;

}  // namespace gen
