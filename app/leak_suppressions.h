#pragma once
#include <dlfcn.h>

// Leaks inside system libraries that the program cannot free, as
// LeakSanitizer suppressions. The sanitizer builds of the program and of the
// tests both use this list.
inline constexpr const char kLeakSuppressions[] =
    "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\nleak:libgobject\n"
    "leak:libasound\nleak:libportaudio\nleak:libjack\nleak:libX11\nleak:libxcb\n";

// ALSA's JACK plug-in loads libjack, and unloads it again when the output
// closes. The memory libjack keeps for the process would then be reported as
// leaked from frames in a module no longer known, which no suppression can
// name. Loaded for the whole process, libjack keeps that memory reachable.
inline void KeepJackLoadedForLeakChecks() { dlopen("libjack.so.0", RTLD_LAZY | RTLD_NODELETE); }
