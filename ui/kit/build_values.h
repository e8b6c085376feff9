#pragma once
// The values of this build, shown by the version box and the about window's
// credits alike: the product version (the CMake project's), the time the
// build was made and the source revision it was made from.
namespace ui {

// "1.15".
const char* ProductVersion();
// "Jan  2 2025 00:09:56": three-letter month, the day padded with a blank
// to two places, the year and the time.
const char* BuildTimestamp();
// The 40 hexadecimal digits of the source revision built.
const char* SourceRevision();

}  // namespace ui
