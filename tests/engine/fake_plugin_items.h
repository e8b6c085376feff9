#pragma once
// Stand-ins for the decoder and pitch-shift plug-ins, registered as the items
// "pcmsrc", "tagger" and "pitch_shift:SoundTouch": a track is any path given a
// maker of FakePcmSource objects here; its tags are "Title of " and
// "Artist of " followed by the path.
#include <functional>
#include <memory>
#include <string>

#include "support/fake_pcm_source.h"

namespace enginetest {

using SourceMaker = std::function<std::unique_ptr<testsupport::FakePcmSource>()>;

// Registers the three items once per process.
void RegisterFakeMediaPlugins();
// Makes path decodable; null forgets it.
void SetFakeTrack(const std::string& path, SourceMaker maker);
void ForgetFakeTracks();
// Whether "pitch_shift:SoundTouch" makes shifters (true at start).
void SetFakeShifterAvailable(bool available);
// Called with the path whenever a tagger is made; null for none.
void SetFakeTaggerWatcher(std::function<void(const std::string& path)> watcher);

}  // namespace enginetest
