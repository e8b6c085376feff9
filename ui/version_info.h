#pragma once
// The version details box and the values of the build it shows.
#include <string>

namespace ui {

// "Jan  2 2025 00:09:56": the date and time this build was made.
std::string BuildTimestamp();
// The 40 hexadecimal digits of the source revision built.
std::string SourceRevision();
// The box's text, line by line.
std::string VersionDetailsText();
// The product's web page, a build setting.
std::string WebsiteAddress();

}  // namespace ui
