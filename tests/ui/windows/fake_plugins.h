#pragma once
// "tagger" and "apic" items of a fake plug-in, registered in the program's
// item registry, so that the windows reach them through the real lookups.
// Each path is served as the test sets it up; unknown paths are refused.
#include <atomic>
#include <string>

namespace windowtest {

struct FakeTags {
  std::string title, artist, album, genre, comment;
  int track = 0, year = 0, bitrate = 0, channels = 2;
  double sampleRate = 44100, length = 0;
  long long fileSize = 0;
  int openDelayMs = 0;  // how long making the tagger takes
};

// Registers the fake items once per process and forgets earlier setups.
void ResetFakePlugins();
void ServeTags(const std::string& path, const FakeTags& tags);
// An embedded picture of these bytes for the path.
void ServePicture(const std::string& path, const std::string& bytes);

// Fake objects alive now.
int LiveFakeTaggers();
int LiveFakePictures();
// How many objects were asked for.
int FakePictureRequests();

}  // namespace windowtest
