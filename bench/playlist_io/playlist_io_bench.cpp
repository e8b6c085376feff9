// Saving and loading a playlist of 10,000 rows with cells like the tagger's,
// and building and pasting a clipboard text of all of them. Prints the
// milliseconds of each step (best of a few runs) and the file's size.
#include <unistd.h>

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

constexpr int kRows = 10000;
constexpr int kRuns = 5;

void FillRealisticRows(PlaylistRows& rows) {
  for (int i = 0; i < kRows; ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string album = "Album Number " + std::to_string(i / 12);
    const std::string file = std::to_string(i % 12 + 1) + " - Track Title " + number + ".flac";
    const std::string path = "/home/user/Music/Some Artist Name/" + album + "/" + file;
    const int row = rows.InsertRow(-1, "FLAC", i);
    const std::string cells[playlist::kPlaylistColumnCount] = {
        "FLAC", number, "Track Title " + number, "Some Artist Name", album, std::to_string(3 + i % 5) + ":27",
        "Electronic", std::to_string(i % 12 + 1), "2019", "912 kbit/s", "2", "44100 Hz", file, ".flac",
        "31.42 MB", "3f786850e387550fdab836ed7e6dc881de23001b", path, i % 7 == 0 ? "It's a \"comment\"" : ""};
    for (int cell = 1; cell < playlist::kPlaylistColumnCount; ++cell) rows.SetCell(row, cell, cells[cell]);
  }
}

template <typename Step>
double BestMilliseconds(Step step) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

}  // namespace

int main() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/bransomelle-bench-XXXXXX";
  if (!mkdtemp(folder.data())) return 1;
  const std::string path = folder + "/bench.bpl";

  PlaylistRows rows;
  FillRealisticRows(rows);

  bool saved = true;
  const double saveMs = BestMilliseconds([&] { saved &= playlist::SavePlaylist(rows, path); });
  int loadedRows = 0;
  const double loadMs = BestMilliseconds([&] {
    PlaylistRows loaded;
    playlist::LoadPlaylist(loaded, path);
    loadedRows = loaded.RowCount();
  });

  rows.SetStateOfAll(playlist::kRowSelected, playlist::kRowSelected);
  int64_t clipboardBytes = 0;
  const double copyMs = BestMilliseconds([&] {
    auto text = playlist::BuildClipboardText(rows);
    clipboardBytes = text ? text->GetSize() : 0;
  });
  auto text = playlist::BuildClipboardText(rows);
  const double pasteMs = BestMilliseconds([&] {
    PlaylistRows target;
    target.InsertRow(0, "FLAC", 0, playlist::kRowSelected | playlist::kRowFocused);
    playlist::PasteClipboardText(target, *text);
  });

  const long long fileBytes = platform::FileReader(path).GetSize();
  std::printf("playlist of %d rows, file %lld bytes, clipboard text %lld bytes\n", kRows, fileBytes,
              static_cast<long long>(clipboardBytes));
  std::printf("save playlist:   %8.2f ms%s\n", saveMs, saved ? "" : " (FAILED)");
  std::printf("load playlist:   %8.2f ms (%d rows)\n", loadMs, loadedRows);
  std::printf("build clipboard: %8.2f ms\n", copyMs);
  std::printf("paste clipboard: %8.2f ms\n", pasteMs);

  platform::RemoveFile(path);
  rmdir(folder.c_str());
  return saved && loadedRows == kRows ? 0 : 1;
}
