/*
 * Serves media that exists in memory under made-up paths. Registration hands the host three
 * factory records; after that one table of makers decides both whether a path decodes and whether
 * it gets a tagger. A mutex guards the table, so tracks can be added or forgotten while another
 * thread loads.
 */
#include "fake_plugin_items.h"

#include <atomic>
#include <map>
#include <mutex>

#include "pluginhost/plugin_host.h"
#include "pluginhost/registries.h"
#include "support/fake_pitch_shift.h"

namespace enginetest {

namespace {

std::mutex tracksLock;
// Callers hold tracksLock for as long as they use the returned map.
std::map<std::string, SourceMaker>& Tracks() {
  static std::map<std::string, SourceMaker> tracks;
  return tracks;
}
std::atomic<bool> shifterAvailable{true};
std::function<void(const std::string&)> taggerWatcher;

class FakeTagger : public FileTagger {
 public:
  explicit FakeTagger(const std::string& path)
      : path_(path), title_("Title of " + path), artist_("Artist of " + path) {}
  const char* GetType() override { return "FAKE"; }
  const char* GetTitle() override { return title_.c_str(); }
  const char* GetArtist() override { return artist_.c_str(); }
  const char* GetAlbum() override { return ""; }
  const char* GetGenre() override { return ""; }
  int GetTrack() override { return 0; }
  int GetYear() override { return 0; }
  const char* GetComment() override { return ""; }
  int GetBitrate() override { return 0; }
  double GetSampleRate() override { return 0.0; }
  int GetNumChannels() override { return 2; }
  double GetLength() override { return 0.0; }
  int64_t GetFileSize() override { return 0; }
  const char* GetFileName() override { return path_.c_str(); }
  const char* GetFilePath() override { return path_.c_str(); }
  const char* GetFileExtension() override { return ""; }
  const char* GetSha1() override { return ""; }

 private:
  // Kept as members because the getters return c_str() pointers, which stay valid as long as the
  // tagger does.
  std::string path_, title_, artist_;
};

PcmSource* CreateByType(const char*) { return nullptr; }
PcmSource* CreateFromFile(const char* path) {
  std::lock_guard<std::mutex> lock(tracksLock);
  // A null path becomes an empty string, since a std::string cannot be built from null.
  auto track = Tracks().find(path ? path : "");
  // The maker runs with tracksLock held, so it must not set or forget tracks: the mutex is not
  // recursive. Ownership of the new source passes to the caller.
  return track == Tracks().end() ? nullptr : track->second().release();
}
FileTagger* CreateTagger(const char* path) {
  // Runs before the lock is taken, so a watcher may change the tracks itself, and the lookup below
  // sees the change. It is also told of paths that then get no tagger.
  if (taggerWatcher && path) taggerWatcher(path);
  std::lock_guard<std::mutex> lock(tracksLock);
  return path && Tracks().count(path) ? new FakeTagger(path) : nullptr;
}
PitchShift* CreateShifter() { return shifterAvailable ? new testsupport::FakePitchShift : nullptr; }

const PcmSourceFactory kSourceRecord = {&CreateByType, &CreateFromFile};
const TaggerFactory kTaggerRecord = {&CreateTagger};
const PitchShiftFactory kShifterRecord = {&CreateShifter};

}  // namespace

void RegisterFakeMediaPlugins() {
  // The static makes later calls do nothing. The && chain stops at the first item the host
  // refuses, leaving the rest unregistered.
  static bool registered = pluginhost::Register("pcmsrc", &kSourceRecord) == 1 &&
                           pluginhost::Register("tagger", &kTaggerRecord) == 1 &&
                           pluginhost::Register("pitch_shift:SoundTouch", &kShifterRecord) == 1;
  (void)registered;
}

void SetFakeTaggerWatcher(std::function<void(const std::string& path)> watcher) {
  taggerWatcher = std::move(watcher);
}

void SetFakeTrack(const std::string& path, SourceMaker maker) {
  std::lock_guard<std::mutex> lock(tracksLock);
  // An empty std::function tests false and removes the path; erasing an unknown path is harmless.
  // Setting a known path again replaces its maker.
  if (maker) {
    Tracks()[path] = std::move(maker);
  } else {
    Tracks().erase(path);
  }
}

void ForgetFakeTracks() {
  std::lock_guard<std::mutex> lock(tracksLock);
  Tracks().clear();
}

void SetFakeShifterAvailable(bool available) { shifterAvailable = available; }

}  // namespace enginetest
