/*
 * Composes the version box's text from the build's version, timestamp and revision, and returns
 * the website setting.
 */
#include "ui/main/version_info.h"

namespace ui {

std::string VersionDetailsText() {
  return std::string("Bransomelle version: ") + ProductVersion() +
         " (x64)\n"
         "\n"
         "Build timestamp: " +
         BuildTimestamp() + "\nGit commit: " + SourceRevision();
}

std::string WebsiteAddress() { return BRANSOMELLE_WEBSITE; }

}  // namespace ui
