/* Counts every allocation of each thread of the program it is preloaded
 * into (LD_PRELOAD), in a table of shared memory that the benchmark reads
 * while the program runs: BRANSOMELLE_ALLOCATION_TABLE names the file. Each
 * thread's row holds its task id and its count; the allocator itself is the
 * C library's. Nothing here allocates. */
#define _GNU_SOURCE
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "allocation_table.h"

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* memory, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static struct AllocationTable* table;
/* BRANSOMELLE_ALLOCATION_TRACE names a thread whose every allocation is
   written to standard error with its call stack, to find where it comes
   from. */
static char traced[16];
static __thread int tracing __attribute__((tls_model("initial-exec")));
static __thread int row __attribute__((tls_model("initial-exec"))) = -1;

__attribute__((constructor)) static void OpenTable(void) {
  const char* path = getenv("BRANSOMELLE_ALLOCATION_TABLE");
  if (!path) return;
  const int file = open(path, O_RDWR | O_CREAT, 0600);
  if (file < 0) return;
  if (ftruncate(file, sizeof(struct AllocationTable)) == 0) {
    void* mapped = mmap(NULL, sizeof(struct AllocationTable), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (mapped != MAP_FAILED) table = mapped;
  }
  close(file);
  const char* trace = getenv("BRANSOMELLE_ALLOCATION_TRACE");
  if (trace) {
    strncpy(traced, trace, sizeof traced - 1);
    void* warm[4];
    backtrace(warm, 4); /* loads what backtrace needs before any thread runs */
  }
}

static void Trace(void) {
  if (!traced[0] || tracing) return;
  char name[16] = {0};
  prctl(PR_GET_NAME, name);
  if (strcmp(name, traced) != 0) return;
  tracing = 1;
  void* frames[32];
  const int count = backtrace(frames, 32);
  static const char header[] = "allocation on the traced thread:\n";
  if (write(2, header, sizeof header - 1) < 0) {
  }
  backtrace_symbols_fd(frames, count, 2);
  tracing = 0;
}

static void Count(void) {
  if (!table) return;
  if (row < 0) {
    const int taken = atomic_fetch_add(&table->rowsTaken, 1);
    if (taken >= kAllocationTableRows) return;
    row = taken;
    atomic_store(&table->rows[row].threadId, (int)syscall(SYS_gettid));
  }
  atomic_fetch_add_explicit(&table->rows[row].allocations, 1, memory_order_relaxed);
  Trace();
}

void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* memory, size_t size) {
  Count();
  return __libc_realloc(memory, size);
}
void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** memory, size_t alignment, size_t size) {
  Count();
  void* got = __libc_memalign(alignment, size);
  if (!got) return ENOMEM;
  *memory = got;
  return 0;
}
