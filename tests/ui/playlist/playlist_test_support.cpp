/*
 * Feeds the playlist panel made-up tags and gives its tests a settings file, a player, a parent
 * window and a host that records calls. ServeTags and ServeAnyMediaPath fill shared state under
 * one lock, and MakeTagger, registered as the "tagger" item, reads it to build a FakeTagger or
 * refuse a path. PanelTest sets all this up before a test makes its panel and takes it down in the
 * opposite direction, panel first. A count of live taggers then shows whether one was left
 * undeleted.
 */
#include "playlist_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
#include <map>
#include <mutex>

#include "engine/player.h"
#include "pluginhost/file_tagger.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"
#include "ui/windows/row_windows.h"

namespace pltest {
namespace {

// Guards the served map and g_serveAny; the count of live taggers is atomic instead, so
// destructors need no lock.
std::mutex g_lock;
// Callers hold g_lock for as long as they use the returned reference.
std::map<std::string, FakeTags>& Served() {
  static std::map<std::string, FakeTags> served;
  return served;
}
bool g_serveAny = false;
std::atomic<int> g_liveTaggers{0};

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool IsMediaName(const std::string& path) {
  auto endsWith = [&](const char* suffix) {
    const std::string s = suffix;
    if (path.size() < s.size()) return false;
    // Only the path's characters are lowered, so "A.FLAC" matches but a suffix passed in must
    // already be lower case.
    for (size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - s.size() + i])) != s[i]) return false;
    return true;
  };
  return endsWith(".flac") || endsWith(".mp3");
}

class FakeTagger : public FileTagger {
 public:
  // name_ is built from the member path_, not from the parameter, which has been moved from by
  // then; this relies on path_ being declared first.
  FakeTagger(std::string path, FakeTags tags)
      : path_(std::move(path)), name_(NameOf(path_)), tags_(std::move(tags)) {
    // Keeps the dot and cuts at the last one: "song.mp3" gives ".mp3", and a name without a dot
    // gives an empty extension.
    extension_ = name_.find('.') == std::string::npos ? "" : name_.substr(name_.rfind('.'));
    ++g_liveTaggers;
  }
  ~FakeTagger() override { --g_liveTaggers; }
  // The text getters hand out pointers into this object's own strings, valid only while the tagger
  // lives.
  const char* GetType() override { return tags_.type.c_str(); }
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
  const char* GetFileExtension() override { return extension_.c_str(); }
  const char* GetSha1() override { return tags_.sha1.c_str(); }

 private:
  std::string path_, name_, extension_;
  FakeTags tags_;
};

// Tags served for the exact path win over the serve-any rule, and nullptr refuses the file. The
// tags are copied under the lock, so a later ServeTags or reset doesn't change a tagger already
// made. The caller must delete the result.
FileTagger* MakeTagger(const char* path) {
  FakeTags tags;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = Served().find(path);
    if (found != Served().end()) {
      tags = found->second;
    } else if (g_serveAny && IsMediaName(path)) {
      tags.title = NameOf(path);
    } else {
      return nullptr;
    }
  }
  return new FakeTagger(path, tags);
}

const TaggerFactory kTaggerRecord = {&MakeTagger};

}  // namespace

::playlist::PlaylistRows MakeRows(const std::vector<std::string>& names) {
  ::playlist::PlaylistRows rows;
  for (const std::string& name : names) {
    // RowCount is read before the insertion, so the first row gets item parameter 0, the second 1.
    const int row = rows.InsertRow(-1, "FLAC", rows.RowCount());
    rows.SetCell(row, ::playlist::kColumnTitle, name);
    rows.SetCell(row, ::playlist::kColumnFilePath, "/music/" + name + ".flac");
  }
  rows.RenumberIndexColumn();
  return rows;
}

std::vector<std::string> Titles(const ::playlist::PlaylistRows& rows) {
  std::vector<std::string> titles;
  for (int row = 0; row < rows.RowCount(); ++row)
    titles.emplace_back(rows.Cell(row, ::playlist::kColumnTitle));
  return titles;
}

std::vector<std::string> SelectedTitles(const ::playlist::PlaylistRows& rows) {
  std::vector<std::string> titles;
  for (int row : rows.RowsWithState(::playlist::kRowSelected))
    titles.emplace_back(rows.Cell(row, ::playlist::kColumnTitle));
  return titles;
}

// Item parameters count from 0 and the "#" text from 1, so row 0 must hold 0 and "1". An empty
// list passes.
bool Numbered(const ::playlist::PlaylistRows& rows) {
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (rows.ItemParam(row) != row) return false;
    if (rows.Cell(row, ::playlist::kColumnIndex) != std::to_string(row + 1)) return false;
  }
  return true;
}

void ResetFakeTagger() {
  // The static's initialiser runs once per process, so later calls only clear the served tags. The
  // live count is left alone.
  static const bool registered = pluginhost::Register("tagger", &kTaggerRecord) == 1;
  (void)registered;
  std::lock_guard<std::mutex> hold(g_lock);
  Served().clear();
  g_serveAny = false;
}

void ServeTags(const std::string& path, const FakeTags& tags) {
  std::lock_guard<std::mutex> hold(g_lock);
  Served()[path] = tags;
}

void ServeAnyMediaPath(bool serve) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_serveAny = serve;
}

int LiveFakeTaggers() { return g_liveTaggers; }

// The callbacks capture this, so the RecordedHost must stay in place and outlive the panel;
// PanelTest declares host_ before panel_ for that order.
ui::playlist::PlaylistPanelHost RecordedHost::Host() {
  ui::playlist::PlaylistPanelHost host;
  host.flashStatus = [this](const std::string& text) { flashes.push_back(text); };
  host.setMainWindowTitle = [this](const std::string& title) { titles.push_back(title); };
  host.sendMainCommand = [this](int command) { commands.push_back(command); };
  host.loadTrack = [this](const std::string& path, int deck) { loads.emplace_back(path, deck); };
  host.openFolder = [this](const std::string& folder) { openedFolders.push_back(folder); };
  // Not recorded: the panel gets the real row windows, which tests can then open.
  host.createRowWindows = [] { return ui::CreateRowWindows(); };
  host.automaticPlaylistNotSaved = [this](const std::string& path, const std::string& reason) {
    notSaved.push_back(path + ": " + reason);
  };
  return host;
}

void PanelTest::SetUp() {
  ResetFakeTagger();
  settings_ = std::make_unique<IniFile>(dir_.File("bransomelle.ini"));
  program::SetSettings(settings_.get());
  program::SetSettingsFolder(dir_.path() + "/");
  engine::CreatePlayer();
  parent_ = std::make_unique<QWidget>();
  parent_->resize(800, 400);
  parent_->show();
}

void PanelTest::TearDown() {
  // The panel goes first, while its parent window, the player and the settings still exist.
  DestroyPanel();
  parent_.reset();
  engine::DestroyPlayer();
  // settings_ itself is freed only after TearDown, so the global pointer is cleared before it
  // could dangle.
  program::SetSettings(nullptr);
  program::SetSettingsFolder("");
  EXPECT_EQ(LiveFakeTaggers(), 0);
}

ui::playlist::PlaylistPanel& PanelTest::MakePanel() {
  // The new panel is constructed before the assignment frees an old one, so without DestroyPanel
  // first two would exist at once.
  panel_ = std::make_unique<ui::playlist::PlaylistPanel>(parent_.get(), host_.Host());
  panel_->Window()->setGeometry(0, 0, 800, 400);
  panel_->Window()->show();
  return *panel_;
}

ui::playlist::PlaylistPanel& PanelTest::PanelWith(const std::vector<std::string>& titles) {
  auto& panel = MakePanel();
  ::playlist::PlaylistRows rows = MakeRows(titles);
  panel.AppendRows(rows);
  return panel;
}

void PanelTest::DestroyPanel() { panel_.reset(); }

int PanelTest::Setting(const char* key, int fallback) const {
  return settings_->ReadInt("bransomelle", key, fallback);
}

void PanelTest::SetSetting(const char* key, int value, const char* section) {
  settings_->WriteIniInt(key, value, section);
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // Asks once more at the deadline, so a condition that has just come true still counts. A
    // condition that holds at the start returns without running any events.
    if (clock.elapsed() > timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace pltest
