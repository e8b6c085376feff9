#pragma once
#include <dlfcn.h>

// Leaks inside system libraries that the program cannot free, as
// LeakSanitizer suppressions. The sanitizer builds of the program and of the
// tests both use this list.
inline constexpr const char kLeakSuppressions[] =
    "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\nleak:libgobject\n"
    "leak:libasound\nleak:libportaudio\nleak:libjack\nleak:libX11\nleak:libxcb\nleak:libwayland-client\n";

// AddressSanitizer's options for the leak check, in both sanitizer builds.
// The runtime keeps a record of the dynamic TLS blocks of modules loaded at
// run time, by watching __tls_get_addr, and LeakSanitizer scans the ranges
// it holds. Now and then that scan met memory that was no longer there and
// the check died at exit ("Tracer caught signal 11" in
// ScanRangeForPointers), so the program did not end with its own status.
// Without the record the leak check stays on: glibc's vector of a thread's
// dynamic TLS blocks is itself reached from the thread's static TLS, and the
// blocks from it, as every other heap block is.
inline constexpr const char kLeakCheckAsanOptions[] = "intercept_tls_get_addr=0";

// ALSA's JACK plug-in loads libjack, and PipeWire's plug-in libpipewire, and
// each unloads its library again when the output closes. The memory the
// library keeps for the process would then be reported as leaked from frames
// in a module no longer known, which no suppression can name. Loaded for the
// whole process, the library keeps that memory reachable.
inline void KeepSoundServerClientsLoadedForLeakChecks() {
  dlopen("libjack.so.0", RTLD_LAZY | RTLD_NODELETE);
  dlopen("libpipewire-0.3.so.0", RTLD_LAZY | RTLD_NODELETE);
}
