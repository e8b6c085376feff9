#include "ui/kit/build_values.h"

#include "ui/kit/build_revision.h"  // written at every build

namespace ui {

const char* ProductVersion() { return BRANSOMELLE_VERSION; }

const char* BuildTimestamp() { return BRANSOMELLE_BUILD_TIMESTAMP; }

const char* SourceRevision() { return BRANSOMELLE_SOURCE_REVISION; }

}  // namespace ui
