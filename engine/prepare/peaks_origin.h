#pragma once
// The record of which version of a track a peaks file was made from: the
// track's size and modification time to the nanosecond, as one text line
// "size seconds nanoseconds" in a file beside the peaks file. The peaks file
// keeps its own format; a peaks file left by an earlier run (after a crash)
// is reused only when its record names the track as it is now. The record
// goes wherever its peaks file goes.
#include <string>

#include "platform/file_identity.h"

namespace engine {

// Writes the record for the peaks file of cachePath; nothing for a track of
// unknown identity. False when it could not be written.
bool WritePeaksOrigin(const std::string& cachePath, const platform::FileIdentity& track);
// True when the record exists, is whole and names exactly this track.
bool PeaksOriginMatches(const std::string& cachePath, const platform::FileIdentity& track);

}  // namespace engine
