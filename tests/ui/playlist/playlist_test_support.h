#pragma once
// Shared pieces of the playlist panel tests: rows made from short names, a
// "tagger" item that serves the tags a test sets up, a settings file and
// settings folder of the test's own, and a host that records what the panel
// asked of the main window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "playlist/playlist_rows.h"
#include "support/temp_dir.h"
#include "ui/playlist/playlist_panel.h"

class QWidget;

namespace pltest {

// One row per name: Title the name, File path "/music/<name>.flac", "#" and
// item parameter from the position.
::playlist::PlaylistRows MakeRows(const std::vector<std::string>& names);
// The rows' titles, in order.
std::vector<std::string> Titles(const ::playlist::PlaylistRows& rows);
std::vector<std::string> SelectedTitles(const ::playlist::PlaylistRows& rows);
// Item parameters equal indexes and "#" reads 1 to n.
bool Numbered(const ::playlist::PlaylistRows& rows);

struct FakeTags {
  std::string type = "FLAC", title, artist, album, genre, comment, sha1;
  int track = 0, year = 0, bitrate = 0, channels = 2;
  double sampleRate = 44100, length = 0;
  long long fileSize = 0;
};
// Registers the fake "tagger" item once and forgets what was served before.
void ResetFakeTagger();
void ServeTags(const std::string& path, const FakeTags& tags);
// Serves every path whose name ends in one of the media extensions, titled
// with the file name.
void ServeAnyMediaPath(bool serve);
int LiveFakeTaggers();

// Every box shown, as "caption: text", answered with OK.
class RecordingMessages : public platform::MessageSink {
 public:
  platform::MessageAnswer Show(const platform::MessageRequest& request) override {
    std::lock_guard<std::mutex> hold(lock);
    shown.push_back(request.caption + ": " + request.text);
    return platform::MessageAnswer::Ok;
  }
  std::mutex lock;
  std::vector<std::string> shown;
};

struct RecordedHost {
  std::vector<std::string> flashes;
  std::vector<std::string> titles;
  std::vector<int> commands;
  std::vector<std::pair<std::string, int>> loads;
  std::vector<std::string> openedFolders;
  std::vector<std::string> notSaved;  // "path: reason"
  ui::playlist::PlaylistPanelHost Host();
};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A panel in a shown parent window (a second one only after the first was
  // destroyed).
  ui::playlist::PlaylistPanel& MakePanel();
  // MakePanel, with one row a title.
  ui::playlist::PlaylistPanel& PanelWith(const std::vector<std::string>& titles);
  void DestroyPanel();
  int Setting(const char* key, int fallback = -12345) const;
  void SetSetting(const char* key, int value, const char* section = "bransomelle");

  testsupport::TempDir dir_;
  std::unique_ptr<IniFile> settings_;
  std::unique_ptr<QWidget> parent_;
  RecordedHost host_;
  std::unique_ptr<ui::playlist::PlaylistPanel> panel_;
};

// Runs the event loop until done holds or the time is up; the last answer.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace pltest
