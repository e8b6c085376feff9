/* The table the preloaded allocation counter keeps in shared memory: one row
 * per thread, in the order the threads first allocated. */
#pragma once
#ifdef __cplusplus
#include <atomic>
#define ALLOCATION_ATOMIC(type) std::atomic<type>
#else
#include <stdatomic.h>
#define ALLOCATION_ATOMIC(type) _Atomic type
#endif

enum { kAllocationTableRows = 4096 };

struct AllocationRow {
  ALLOCATION_ATOMIC(int) threadId;
  ALLOCATION_ATOMIC(long long) allocations;
};

struct AllocationTable {
  ALLOCATION_ATOMIC(int) rowsTaken;
  struct AllocationRow rows[kAllocationTableRows];
};
