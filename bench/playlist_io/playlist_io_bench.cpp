// Saving and loading a playlist of 10,000 rows with cells like the tagger's,
// and building and pasting a clipboard text of all of them. Prints the
// milliseconds of each step (best of a few runs), wall and the thread's
// processor time, and the file's size.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_rows.h"
#include "playlist/track_clipboard_text.h"

namespace {

using playlist::PlaylistRows;

// Times four playlist operations on one generated table and turns the outcome into an exit code.
// The table is filled once. Saving writes it to a file in a fresh temporary folder, and loading
// reads that file back, so the save runs must come first. The clipboard steps then work on the
// same table with its rows selected. Each step is passed as a callable to one timing helper, and
// results other than times leave the callables through captured variables.
constexpr int kRows = 10000;
constexpr int kRuns = 5;

// Cell values derive from the row index, so each run of the program gets the same table. For i =
// 24 the number is 25, the album "Album Number 2" and the file "1 - Track Title 25.flac".
void FillRealisticRows(PlaylistRows& rows) {
  for (int i = 0; i < kRows; ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string album = "Album Number " + std::to_string(i / 12);
    const std::string file = std::to_string(i % 12 + 1) + " - Track Title " + number + ".flac";
    const std::string path = "/home/user/Music/Some Artist Name/" + album + "/" + file;
    const int row = rows.InsertRow(-1, "FLAC", i);
    const std::string cells[playlist::kPlaylistColumnCount] = {"FLAC",
                                                               number,
                                                               "Track Title " + number,
                                                               "Some Artist Name",
                                                               album,
                                                               std::to_string(3 + i % 5) + ":27",
                                                               "Electronic",
                                                               std::to_string(i % 12 + 1),
                                                               "2019",
                                                               "912 kbit/s",
                                                               "2",
                                                               "44100 Hz",
                                                               file,
                                                               ".flac",
                                                               "31.42 MB",
                                                               "3f786850e387550fdab836ed7e6dc881de23001b",
                                                               path,
                                                               i % 7 == 0 ? "It's a \"comment\"" : ""};
    // Starts at 1 because the text of cell 0 was already given to InsertRow.
    for (int cell = 1; cell < playlist::kPlaylistColumnCount; ++cell) rows.SetCell(row, cell, cells[cell]);
  }
}

struct Timing {
  // Larger than any real measurement, so the first run replaces it.
  double wallMs = 1e300;
  // The thread's own processor time: on a machine shared with other work it
  // varies far less than the wall time.
  double cpuMs = 1e300;
};

// Counts the calling thread only: work a step handed to another thread would show in the wall time
// but not here.
double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The two minima are taken separately, so wallMs and cpuMs may come from different runs.
template <typename Step>
Timing BestMilliseconds(Step step) {
  Timing best;
  for (int run = 0; run < kRuns; ++run) {
    const double cpuStart = ThreadCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best.wallMs = std::min(best.wallMs, took.count());
    best.cpuMs = std::min(best.cpuMs, ThreadCpuMilliseconds() - cpuStart);
  }
  return best;
}

}  // namespace

int main() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X in place, so the
  // file's path can only be built after it.
  std::string folder = std::string(base && *base ? base : "/tmp") + "/bransomelle-bench-XXXXXX";
  if (!mkdtemp(folder.data())) return 1;
  const std::string path = folder + "/bench.bpl";

  PlaylistRows rows;
  FillRealisticRows(rows);

  bool saved = true;
  // With &=, one failed save among the runs leaves saved false.
  const Timing save = BestMilliseconds([&] { saved &= playlist::SavePlaylist(rows, path); });
  int loadedRows = 0;
  const Timing load = BestMilliseconds([&] {
    // A new table for each run keeps rows from piling up; its construction and destruction are
    // part of the time.
    PlaylistRows loaded;
    playlist::LoadPlaylist(loaded, path);
    loadedRows = loaded.RowCount();
  });

  // Done after the save and load runs, which therefore see the rows as they were filled.
  rows.SetStateOfAll(playlist::kRowSelected, playlist::kRowSelected);
  int64_t clipboardBytes = 0;
  const Timing copy = BestMilliseconds([&] {
    auto text = playlist::BuildClipboardText(rows);
    clipboardBytes = text ? text->GetSize() : 0;
  });
  // Built once outside the timing, so that the paste figure leaves out the building.
  auto text = playlist::BuildClipboardText(rows);
  const Timing paste = BestMilliseconds([&] {
    PlaylistRows target;
    target.InsertRow(0, "FLAC", 0, playlist::kRowSelected | playlist::kRowFocused);
    playlist::PasteClipboardText(target, *text);
  });

  const long long fileBytes = platform::FileReader(path).GetSize();
  std::printf("playlist of %d rows, file %lld bytes, clipboard text %lld bytes\n", kRows, fileBytes,
              static_cast<long long>(clipboardBytes));
  std::printf("save playlist:   %8.2f ms (cpu %8.2f ms)%s\n", save.wallMs, save.cpuMs,
              saved ? "" : " (FAILED)");
  std::printf("load playlist:   %8.2f ms (cpu %8.2f ms, %d rows)\n", load.wallMs, load.cpuMs, loadedRows);
  std::printf("build clipboard: %8.2f ms (cpu %8.2f ms)\n", copy.wallMs, copy.cpuMs);
  std::printf("paste clipboard: %8.2f ms (cpu %8.2f ms)\n", paste.wallMs, paste.cpuMs);

  // rmdir removes only an empty folder, so the file goes first.
  platform::RemoveFile(path);
  rmdir(folder.c_str());
  // Success needs every save to have worked and the last load to have given 10,000 rows.
  return saved && loadedRows == kRows ? 0 : 1;
}
