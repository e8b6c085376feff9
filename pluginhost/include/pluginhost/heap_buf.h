#pragma once
// A growable byte buffer whose layout crosses the plug-in boundary: the output
// plug-in hands its own buffer to the host's render callback, and the host
// writes into it. The four fields and their order are part of the contract.
#include <cstdint>
#include <cstdlib>

struct HeapBuf {
  void* data = nullptr;
  int32_t allocatedBytes = 0;
  int32_t usedBytes = 0;
  int32_t granularity = 4096;

  explicit HeapBuf(int32_t granularityBytes = 4096)
      : granularity(granularityBytes > 0 ? granularityBytes : 4096) {}
  ~HeapBuf() { std::free(data); }
  HeapBuf(const HeapBuf&) = delete;
  HeapBuf& operator=(const HeapBuf&) = delete;

  void* Get() const { return usedBytes > 0 ? data : nullptr; }
  int32_t GetSize() const { return usedBytes; }

  // Sets the used size, growing the allocation to a multiple of the
  // granularity when needed. Shrinking keeps the allocation, so a buffer that
  // reached its working size never allocates again. Returns the data, or null
  // when the growth failed (the buffer is then left as it was).
  void* Resize(int32_t newSize) {
    if (newSize < 0) newSize = 0;
    if (newSize > allocatedBytes) {
      int64_t rounded = (static_cast<int64_t>(newSize) + granularity - 1) / granularity * granularity;
      if (rounded > INT32_MAX) return nullptr;
      void* grown = std::realloc(data, static_cast<size_t>(rounded));
      if (!grown) return nullptr;
      data = grown;
      allocatedBytes = static_cast<int32_t>(rounded);
    }
    usedBytes = newSize;
    return data;
  }

  // Releases the allocation.
  void Free() {
    std::free(data);
    data = nullptr;
    allocatedBytes = 0;
    usedBytes = 0;
  }
};
