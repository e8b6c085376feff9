#pragma once
// Leaks inside system libraries that the program cannot free, as
// LeakSanitizer suppressions. The sanitizer builds of the program and of the
// tests both use this list.
inline constexpr const char kLeakSuppressions[] =
    "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\nleak:libgobject\n"
    "leak:libasound\nleak:libportaudio\nleak:libjack\nleak:libX11\nleak:libxcb\n";
