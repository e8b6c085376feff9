// The sanitizer runtime's defaults for the program; compiled into the sanitizer
// build only.
#include "app/leak_suppressions.h"

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return kLeakCheckAsanOptions;
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return kLeakSuppressions;
}

namespace {

__attribute__((constructor)) void KeepSoundServerClientsLoaded() {
  KeepSoundServerClientsLoadedForLeakChecks();
}

}  // namespace
