#pragma once
// A track's peaks file read whole into memory. The waveform is drawn at every
// paint while the GlobalStateLock is held, where a read of the disk could
// wait for seconds on a busy disk and hold up the deck worker with it; so the
// file is read once, when the deck loads its track, and paints copy from
// memory. At 400 blocks of 8 bytes per second a two-hour track takes 23 MB.
#include <string>
#include <vector>

namespace engine {

// The bytes of the peaks file at path, or false when it does not open. A read
// error part-way keeps what was read (the picture then ends early). Never
// call with the GlobalStateLock held.
bool ReadPeaksFile(const std::string& path, std::vector<unsigned char>* bytes);

}  // namespace engine
