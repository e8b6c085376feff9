#pragma once
// The version details box and the values of the build it shows.
#include <string>

#include "ui/kit/build_values.h"

namespace ui {

// The box's text, line by line.
std::string VersionDetailsText();
// The product's web page, a build setting.
std::string WebsiteAddress();

}  // namespace ui
