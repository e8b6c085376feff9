#pragma once
// What every fuzz target shares: a temporary folder of its own for the files
// an input is written to, and a check that stops the run where a property of
// the parser does not hold (libFuzzer then keeps the input).
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// A folder made under $TMPDIR (or /tmp) at the first call and removed with
// its contents when the process exits normally. No trailing "/".
const std::string& TempFolder();

// Replaces the file at path with the bytes; aborts when it cannot be written,
// since every later step would then test nothing.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);

[[noreturn]] void Fail(const char* expression, const char* file, int line);

}  // namespace fuzzsupport

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : fuzzsupport::Fail(#condition, __FILE__, __LINE__))
