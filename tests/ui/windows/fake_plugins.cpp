/*
 * Stands in for a plug-in that reads tags and embedded pictures. Tests fill two maps keyed by
 * path; the factories registered with the plug-in host look a path up there and hand out a new
 * object with its own copy of the entry, or null. ResetFakePlugins has to come first, since it
 * registers the factories and empties the maps. Counts of living objects let tests find ones that
 * were not released.
 */
#include "fake_plugins.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "pluginhost/plugin_host.h"
#include "pluginhost/registries.h"

namespace windowtest {
namespace {

std::mutex g_lock;
// Built on first use; the reference is only to be used under g_lock.
std::map<std::string, FakeTags>& Tags() {
  static std::map<std::string, FakeTags> tags;
  return tags;
}
std::map<std::string, std::string>& Pictures() {
  static std::map<std::string, std::string> pictures;
  return pictures;
}
std::atomic<int> g_liveTaggers{0};
std::atomic<int> g_livePictures{0};
std::atomic<int> g_pictureRequests{0};

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class FakeTagger : public FileTagger {
 public:
  FakeTagger(std::string path, FakeTags tags)
      : path_(std::move(path)), name_(FileName(path_)), tags_(std::move(tags)) {
    ++g_liveTaggers;
  }
  ~FakeTagger() override { --g_liveTaggers; }
  const char* GetType() override { return "FLAC"; }
  const char* GetTitle() override { return tags_.title.c_str(); }
  const char* GetArtist() override { return tags_.artist.c_str(); }
  const char* GetAlbum() override { return tags_.album.c_str(); }
  const char* GetGenre() override { return tags_.genre.c_str(); }
  int GetTrack() override { return tags_.track; }
  int GetYear() override { return tags_.year; }
  const char* GetComment() override { return tags_.comment.c_str(); }
  int GetBitrate() override { return tags_.bitrate; }
  double GetSampleRate() override { return tags_.sampleRate; }
  int GetNumChannels() override { return tags_.channels; }
  double GetLength() override { return tags_.length; }
  int64_t GetFileSize() override { return tags_.fileSize; }
  const char* GetFileName() override { return name_.c_str(); }
  const char* GetFilePath() override { return path_.c_str(); }
  const char* GetFileExtension() override { return ".flac"; }
  const char* GetSha1() override { return ""; }

 private:
  // path_ has to stay before name_: members are built in this order, and name_ is taken from path_
  // after the parameter has been moved away.
  std::string path_, name_;
  FakeTags tags_;
};

class FakePicture : public AttachedPicture {
 public:
  explicit FakePicture(std::string bytes) : bytes_(std::move(bytes)) { ++g_livePictures; }
  ~FakePicture() override { --g_livePictures; }
  int GetDataSize() override { return static_cast<int>(bytes_.size()); }
  const void* GetData() override { return bytes_.empty() ? nullptr : bytes_.data(); }

 private:
  std::string bytes_;
};

FileTagger* MakeTagger(const char* path) {
  FakeTags tags;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = Tags().find(path);
    if (found == Tags().end()) return nullptr;
    tags = found->second;
  }
  // Slept after the lock is released, so a slow tagger doesn't hold up other lookups.
  if (tags.openDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(tags.openDelayMs));
  return new FakeTagger(path, tags);
}

AttachedPicture* MakePicture(const char* path) {
  // Counted before the lookup, so refused paths count too.
  ++g_pictureRequests;
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = Pictures().find(path);
  return found == Pictures().end() ? nullptr : new FakePicture(found->second);
}

// Registered by address, so both records live as long as the process.
const TaggerFactory kTaggerRecord = {&MakeTagger};
const AttachedPictureFactory kPictureRecord = {&MakePicture};

}  // namespace

// The static makes registration happen on the first call only. The live counts are left alone, so
// an object leaked by one test still shows in the next.
void ResetFakePlugins() {
  static const bool registered = pluginhost::Register("tagger", &kTaggerRecord) == 1 &&
                                 pluginhost::Register("apic", &kPictureRecord) == 1;
  (void)registered;
  std::lock_guard<std::mutex> hold(g_lock);
  Tags().clear();
  Pictures().clear();
  g_pictureRequests = 0;
}

void ServeTags(const std::string& path, const FakeTags& tags) {
  std::lock_guard<std::mutex> hold(g_lock);
  Tags()[path] = tags;
}

void ServePicture(const std::string& path, const std::string& bytes) {
  std::lock_guard<std::mutex> hold(g_lock);
  Pictures()[path] = bytes;
}

int LiveFakeTaggers() { return g_liveTaggers; }
int LiveFakePictures() { return g_livePictures; }
int FakePictureRequests() { return g_pictureRequests; }

}  // namespace windowtest
