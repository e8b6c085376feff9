/*
 * Supplies the build's version, time, revision and web page as text.
 */
#include "ui/version_info.h"

#include "ui/build_revision.h"  // generated each build: BRANSOMELLE_SOURCE_REVISION

namespace ui {

// The compiler fixes both macros when it compiles this file, so the time moves only when this file
// is recompiled.
std::string BuildTimestamp() { return std::string(__DATE__) + " " + __TIME__; }

std::string SourceRevision() { return BRANSOMELLE_SOURCE_REVISION; }

std::string VersionDetailsText() {
  return "Bransomelle version: 1.15 (x64)\n"
         "\n"
         "Build timestamp: " +
         BuildTimestamp() + "\nGit commit: " + SourceRevision();
}

std::string WebsiteAddress() { return BRANSOMELLE_WEBSITE; }

}  // namespace ui
