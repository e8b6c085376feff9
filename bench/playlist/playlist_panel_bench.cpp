// The playlist panel with a DJ's library of 200,000 rows (library_bench.h),
// then with 10,000 rows: adds a folder of 10,000 small tracks
// (hard links of four generated files) through the file tasks into the real
// panel on Qt's offscreen platform, and prints the seconds it took beside the
// seconds of the same files read by the tagger alone in one loop, and their
// ratio: the cost of the panel and the hand-over of rows. Then sorts by
// title, reverses, shuffles and removes duplicates, and saves and loads the
// playlist, in milliseconds each. The files are made and read once before
// any timing, so every figure is taken with the files in the page cache.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/player.h"
#include "library_bench.h"
#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "playlist/folder_scan.h"
#include "pluginhost/file_tagger.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/lookups.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "support/media_fixtures.h"
#include "ui/playlist/playlist_panel.h"
#include "ui/playlist/program_file_tasks.h"

namespace {

constexpr int kTracks = 10000;
constexpr int kFolders = 10;
constexpr int kRounds = 3;

struct Quiet : platform::MessageSink {
  platform::MessageAnswer Show(const platform::MessageRequest& request) override {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return platform::MessageAnswer::Ok;
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <typename Work>
double Milliseconds(const Work& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return Seconds(start) * 1000.0;
}

bool MakeTracks(const std::string& root) {
  std::vector<std::string> fixtures;
  for (int i = 0; i < 4; ++i) {
    testsupport::MediaSpec spec;
    spec.codec = i % 2 ? testsupport::MediaCodec::Mp3 : testsupport::MediaCodec::Flac;
    spec.seconds = 0.5;
    spec.tags = {{"title", "Fixture title " + std::to_string(i)},
                 {"artist", "Fixture artist"},
                 {"album", "Fixture album"},
                 {"track", std::to_string(i + 1)},
                 {"date", "2001"}};
    const std::string path = root + "/fixture" + std::to_string(i) + (i % 2 ? ".mp3" : ".flac");
    std::string error;
    if (!testsupport::WriteMediaFile(path, spec, &error)) {
      std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
      return false;
    }
    fixtures.push_back(path);
  }
  for (int folder = 0; folder < kFolders; ++folder)
    std::filesystem::create_directories(root + "/tracks/" + std::to_string(folder));
  for (int i = 0; i < kTracks; ++i) {
    const std::string& fixture = fixtures[i % fixtures.size()];
    char name[64];
    std::snprintf(name, sizeof name, "/tracks/%d/track%05d%s", i % kFolders, i, i % 2 ? ".mp3" : ".flac");
    if (::link(fixture.c_str(), (root + name).c_str()) != 0) return false;
  }
  return true;
}

// Every field of every file, as the panel's rows take them.
double TaggerLoop(const std::vector<std::string>& paths, size_t* bytes) {
  const auto start = std::chrono::steady_clock::now();
  size_t total = 0;
  for (const std::string& path : paths) {
    std::unique_ptr<FileTagger> tagger(GetCreateFileTagger(path.c_str()));
    if (!tagger) continue;
    for (const char* text : {tagger->GetType(), tagger->GetTitle(), tagger->GetArtist(), tagger->GetAlbum(),
                             tagger->GetGenre(), tagger->GetComment(), tagger->GetFileName(),
                             tagger->GetFilePath(), tagger->GetFileExtension(), tagger->GetSha1()})
      total += std::string(text).size();
    total += static_cast<size_t>(tagger->GetTrack() + tagger->GetYear() + tagger->GetBitrate() +
                                 tagger->GetNumChannels()) +
             static_cast<size_t>(tagger->GetSampleRate() + tagger->GetLength()) +
             static_cast<size_t>(tagger->GetFileSize());
  }
  *bytes = total;
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  Quiet quiet;
  platform::SetMessageSink(&quiet);

  char pattern[] = "/tmp/bench-playlist-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = pattern;
  IniFile settings(root + "/bransomelle.ini");
  program::SetSettings(&settings);
  // As in the program: the settings are written behind the UI.
  platform::SetIniWriteBehind(true);
  program::SetSettingsFolder(root + "/");
  pluginhost::SetHardwareSampleRate(48000.0);
  if (pluginhost::LoadPluginsFrom(std::string(BRANSOMELLE_PLUGIN_DIR) + "/") !=
      pluginhost::LoadResult::Loaded)
    return 1;
  if (!MakeTracks(root)) return 1;
  engine::CreatePlayer();

  const std::string folder = root + "/tracks";
  const std::vector<std::string> paths =
      ::playlist::ScanFolderForMedia(folder, ::playlist::kScanExtensionList);
  const auto scanStart = std::chrono::steady_clock::now();
  ::playlist::ScanFolderForMedia(folder, ::playlist::kScanExtensionList);
  const double scanSeconds = Seconds(scanStart);
  size_t bytes = 0;
  TaggerLoop(paths, &bytes);  // warms the page cache and the decoder's own set-up

  QWidget parent;
  parent.resize(1200, 800);
  parent.show();
  if (!bench::RunLibraryBench(root, parent)) return 1;
  {
    ui::playlist::PlaylistPanel panel(&parent, ui::playlist::PlaylistPanelHost{});
    panel.Window()->setGeometry(0, 0, 1200, 800);
    panel.Window()->show();
    ui::playlist::ProgramFileTasks tasks;
    tasks.Start(&parent);

    // The machine is shared: each figure is the best of a few rounds, the
    // two kinds taken in turn so that both meet the same load.
    double taggerSeconds = 1e9, addSeconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      taggerSeconds = std::min(taggerSeconds, TaggerLoop(paths, &bytes));
      panel.Clear();
      QElapsedTimer clock;
      clock.start();
      tasks.RequestFileTask(ui::FileTaskKind::AddFolder, {folder});
      // The UI thread waits in its event loop, as the program's does.
      QEventLoop loop;
      QTimer poll;
      bool started = false;
      QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        started = started || tasks.IsBusy() || panel.Rows().RowCount() > 0;
        if (started && !tasks.IsBusy()) loop.quit();
      });
      poll.start(5);
      loop.exec();
      addSeconds = std::min(addSeconds, clock.nsecsElapsed() / 1e9);
    }
    std::printf("tracks: %d (found %zu, added %d)\n", kTracks, paths.size(), panel.Rows().RowCount());
    std::printf("best of %d rounds each:\n", kRounds);
    std::printf("tagger alone, one loop:        %.3f s\n", taggerSeconds);
    std::printf("file tasks into the panel:     %.3f s (the folder scan alone: %.3f s)\n", addSeconds,
                scanSeconds);
    std::printf("ratio (aim: within 1.3):       %.2f\n", addSeconds / taggerSeconds);

    std::printf("sort by title:                 %.1f ms\n",
                Milliseconds([&] { panel.SortByColumn(::playlist::kColumnTitle); }));
    std::printf("reverse:                       %.1f ms\n", Milliseconds([&] { panel.Reverse(); }));
    std::printf("shuffle:                       %.1f ms\n", Milliseconds([&] { panel.Randomize(); }));
    std::printf("remove duplicates (none):      %.1f ms\n",
                Milliseconds([&] { panel.RemoveDuplicateEntries(); }));
    const std::string playlistPath = root + "/bench.bpl";
    std::printf("save playlist:                 %.1f ms\n",
                Milliseconds([&] { panel.SavePlaylist(playlistPath, nullptr); }));
    panel.Clear();
    std::printf("load playlist:                 %.1f ms\n",
                Milliseconds([&] { panel.LoadPlaylist(playlistPath); }));
    std::printf("rows after loading:            %d\n", panel.Rows().RowCount());
    panel.Clear();  // the automatic playlist the panel writes stays small
  }
  engine::DestroyPlayer();
  platform::SetIniWriteBehind(false);
  program::SetSettings(nullptr);
  std::filesystem::remove_all(root);
  return 0;
}
