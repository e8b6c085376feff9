// Linked into every test executable: the environment a test needs, set before
// anything else runs (so a bare run of the executable behaves like ctest's),
// and the sanitizer options of the Debug build.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/leak_suppressions.h"

namespace {

// TEST_ENVIRONMENT is "KEY=value" entries separated by '\n'; values already
// in the environment win, so a developer can override any of them.
struct ApplyTestEnvironment {
  ApplyTestEnvironment() {
    std::string entries = TEST_ENVIRONMENT;
    size_t start = 0;
    while (start < entries.size()) {
      size_t end = entries.find('\n', start);
      if (end == std::string::npos) end = entries.size();
      std::string entry = entries.substr(start, end - start);
      size_t eq = entry.find('=');
      if (eq != std::string::npos) setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 0);
      start = end + 1;
    }
  }
} g_applyTestEnvironment;

// The output plug-in's tests reach JACK through ALSA's plug-in, as the
// program does.
__attribute__((constructor)) void KeepSoundServerClientsLoaded() {
  KeepSoundServerClientsLoadedForLeakChecks();
}

}  // namespace

#ifndef TEST_STRICT_STRING_CHECKS
#define TEST_STRICT_STRING_CHECKS 1
#endif
#define TEST_STRINGIFY(x) #x
#define TEST_OPTION_VALUE(x) TEST_STRINGIFY(x)

extern "C" {
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
  // Read before any constructor has run, so a literal: the last option is
  // kLeakCheckAsanOptions (app/leak_suppressions.h), which says why.
  return "detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=" TEST_OPTION_VALUE(
      TEST_STRICT_STRING_CHECKS) ":intercept_tls_get_addr=0";
}
__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return kLeakSuppressions;
}
}
