#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzzsupport {
namespace {

std::string MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bransomelle_fuzz_XXXXXX";
  if (!::mkdtemp(pattern.data())) Fail("mkdtemp", __FILE__, __LINE__);
  return pattern;
}

std::string g_folder;

void RemoveTempFolder() {
  std::error_code ignored;
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

const std::string& TempFolder() {
  if (g_folder.empty()) {
    g_folder = MakeTempFolder();
    std::atexit(RemoveTempFolder);
  }
  return g_folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) Fail("writing the input file", __FILE__, __LINE__);
}

void Fail(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, expression);
  std::abort();
}

}  // namespace fuzzsupport

extern "C" {
// A smaller quarantine for freed memory keeps a long run well below the
// memory limit libFuzzer is given, so that its out-of-memory reports mean the
// parser's own allocations.
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "quarantine_size_mb=32:malloc_context_size=20";
}
// Leaks inside system libraries that the program cannot free.
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\nleak:libgobject\n";
}
}
