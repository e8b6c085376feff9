// LeakSanitizer's defaults for the program; compiled into the sanitizer
// build only.
#include <dlfcn.h>

#include "app/leak_suppressions.h"

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return kLeakSuppressions;
}

namespace {

// ALSA's JACK plug-in loads libjack, and it is unloaded again with the output
// plug-in at the end of the run. The memory libjack keeps for the process
// would then be reported as leaked from frames in a module no longer known,
// which no suppression can name. Loaded here for the whole process, libjack
// keeps that memory reachable, as it stays in the tests.
__attribute__((constructor)) void KeepJackLoaded() { dlopen("libjack.so.0", RTLD_LAZY | RTLD_NODELETE); }

}  // namespace
