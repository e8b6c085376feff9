// Writes the seed corpus of every fuzz target: small valid files of each
// format, made by the project's own writers and test fixtures, one folder per
// target under the folder given on the command line.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "playlist/file_text_line_context.h"
#include "playlist/playlist_columns.h"
#include "playlist/playlist_text.h"
#include "playlist/track_clipboard_text.h"
#include "support/media_fixtures.h"
#include "ui/theme/png_builder.h"
#include "ui/theme/zip_builder.h"
#include "ui/windows/jpeg_fixture.h"

namespace {

// Set once in main before a writer runs. Folder puts it in front of each path, so a call made
// earlier would build its path from an empty root.
std::string g_root;

// Each writer reports failure through here, so the run ends with status 1 at the first one. Seeds
// finished before that stay on disk.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "fuzz_seed_writer: %s\n", what.c_str());
  std::exit(1);
}

// The mkdir results are ignored because a folder left from an earlier run is no error; a folder
// that could not be made shows up when a file in it fails to open. The root must come first, as
// mkdir makes one level only, so the root's own parent has to exist already.
std::string Folder(const std::string& target) {
  const std::string folder = g_root + "/" + target;
  ::mkdir(g_root.c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  return folder;
}

void WriteSeed(const std::string& target, const std::string& name, const std::string& bytes) {
  if (bytes.empty()) Die("empty seed " + target + "/" + name);
  std::ofstream out(Folder(target) + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) Die("cannot write " + target + "/" + name);
}

// A file that cannot be opened gives an empty string, not an error; WriteSettingsSeeds relies on
// this for its check.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rows whose cells need every kind of quoting and the escaped token, an
// empty cell and a cell longer than the reader's short line.
void FillRows(playlist::PlaylistRows& rows) {
  using namespace playlist;
  const char* titles[] = {"Plain", "with blanks", "say \"hi\"", "it's `odd` \"all\"", ""};
  // The bound must match the number of titles. Odd rows are MP3 and even rows FLAC, in both the
  // format text and the path's extension.
  for (int i = 0; i < 5; ++i) {
    rows.InsertRow(i, i % 2 ? "MP3" : "FLAC", i);
    rows.SetCell(i, kColumnTitle, titles[i]);
    rows.SetCell(i, kColumnArtist, "#artist ;x");
    rows.SetCell(i, kColumnLength, "3:07");
    rows.SetCell(i, kColumnTrack, std::to_string(i + 1));
    rows.SetCell(i, kColumnFilePath, "/music/track " + std::to_string(i) + (i % 2 ? ".mp3" : ".flac"));
  }
  rows.SetCell(4, kColumnComment, std::string(3000, 'c'));
  // Paths only the escaped token holds.
  rows.SetCell(1, kColumnFilePath, "/music/new\nline.mp3");
  // Holds all three quote characters, so none of them is free to enclose the cell, and ends in a
  // carriage return.
  rows.SetCell(2, kColumnFilePath, "/music/q \"d\" 's' `b` 100%.flac\r");
  rows.RenumberIndexColumn();
}

void WritePlaylistSeeds() {
  playlist::PlaylistRows rows;
  FillRows(rows);
  const std::string path = Folder("playlist_reader_fuzz") + "/rows.bpl";
  {
    // The context writes straight to the path, bypassing WriteSeed, so its own Finish result is
    // what tells whether the file was written.
    playlist::FileTextLineContext file(playlist::CreateTextFileOutput(path));
    playlist::WritePlaylistText(file, rows, playlist::RowsToWrite::kAll);
    if (!file.Finish()) Die("cannot write " + path);
  }
  rows.SetStateOfAll(playlist::kRowSelected, playlist::kRowSelected);
  const std::unique_ptr<HeapBuf> text = playlist::BuildClipboardText(rows);
  if (!text) Die("no clipboard text");
  // Copied by usedBytes, not up to a terminator, so the seed is exactly the used part of the
  // buffer.
  WriteSeed("track_clipboard_fuzz", "rows.txt",
            std::string(static_cast<const char*>(text->data), static_cast<size_t>(text->usedBytes)));
}

void WriteSettingsSeeds() {
  const std::string folder = Folder("settings_file_fuzz");
  const std::string program = folder + "/bransomelle.ini";
  // The values are all passed as text, among them a negative number and, further down, one with
  // blanks on both sides.
  platform::IniWriteString(program, "preferences", "audio_system_name", "WaveOut");
  platform::IniWriteString(program, "preferences", "read_mode", "2");
  platform::IniWriteString(program, "preferences", "pl_bg_color", "-1");
  platform::IniWriteString(program, "bransomelle", "main_wnd_w", "1200");
  platform::IniWriteString(program, "bransomelle", "pl_column_width_03", " 180 ");
  const std::string wave = folder + "/bransomelle_wave.ini";
  platform::IniWriteString(wave, "bransomelle_wave", "wo_sample_fmt", "2424");
  platform::IniWriteString(wave, "bransomelle_wave", "wo_samplerate", "48000");
  platform::IniWriteString(wave, "bransomelle_wave", "wo_output_dev", "0");
  // The single check for all the writes above: a file that was never made reads as empty.
  if (ReadBytes(program).empty() || ReadBytes(wave).empty()) Die("no settings seeds");
}

void WriteMediaSeed(const std::string& name, const testsupport::MediaSpec& spec) {
  const std::string path = Folder("decoder_plugin_fuzz") + "/" + name;
  std::string error;
  if (!testsupport::WriteMediaFile(path, spec, &error)) Die(name + ": " + error);
}

void WriteMediaSeeds() {
  using testsupport::MediaCodec;
  testsupport::MediaSpec tagged;
  tagged.seconds = 0.15;
  tagged.tags = {{"title", "Seed"}, {"artist", "Fuzz"}, {"track", "3"}, {"date", "1999"}, {"comment", "c"}};
  tagged.jpeg = testsupport::MakeJpeg(16, 16);

  // Each seed starts from a copy or from the state the previous call left, so the order of
  // assignments matters. The second FLAC has no tags or picture and is mono: 0.15 s at 8000 Hz, or
  // 1200 frames.
  testsupport::MediaSpec flac = tagged;
  WriteMediaSeed("tagged.flac", flac);
  flac.jpeg.clear();
  flac.tags.clear();
  flac.channels = 1;
  flac.sampleRate = 8000;
  flac.unknownLength = true;
  WriteMediaSeed("unknown_length.flac", flac);

  // Copied from tagged, not from flac, so the tags and picture are back.
  testsupport::MediaSpec mp3 = tagged;
  mp3.codec = MediaCodec::Mp3;
  mp3.mp3BitRate = 64000;
  WriteMediaSeed("tagged.mp3", mp3);
  mp3.jpeg.clear();
  mp3.tags.clear();
  mp3.vbrQuality = 6;
  mp3.sampleRate = 22050;
  WriteMediaSeed("vbr.mp3", mp3);
  // The 22050 Hz rate and the cleared tags and picture carry over from the seed before.
  mp3.vbrQuality = -1;
  mp3.mp3Headers = false;
  mp3.channels = 1;
  WriteMediaSeed("bare_frames.mp3", mp3);
}

// A button image with nine-slice markers on its corners.
std::string MarkedPng(int width, int height) {
  // Pixels lie row by row, so (x, y) is at y * width + x. The loops below need a width of at least
  // 3 and a height of at least 2.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF808080u);
  for (int x = 0; x < 3; ++x) pixels[x] = 0xFFFF00FFu;
  for (int y = 0; y < 2; ++y) pixels[static_cast<size_t>(y) * width] = 0xFFFF00FFu;
  // The bottom right corner has two pixels along the last row and one above its end. For a 12 x 6
  // image these are 70, 71 and 59, while the top left corner takes 0, 1, 2 and 12.
  for (int x = width - 2; x < width; ++x) pixels[static_cast<size_t>(height - 1) * width + x] = 0xFFFF00FFu;
  pixels[static_cast<size_t>(height - 2) * width + width - 1] = 0xFFFF00FFu;
  return testui::EncodePng(width, height, pixels);
}

void WriteThemeSeeds() {
  const char* names[] = {"gen_thumb_horz.png", "repeat.png", "repeat_on.png", "shuffle.png",
                         "shuffle_on.png",     "pause.png",  "pause_on.png",  "previous.png",
                         "next.png",           "play.png",   "play_on.png",   "stop.png"};
  std::vector<testui::ZipEntry> entries;
  int i = 0;
  for (const char* name : names) {
    testui::ZipEntry entry;
    entry.name = name;
    // Sizes vary with the index: 12 x 6, 13 x 7, 14 x 8, then 15 x 6, up to 23 x 8 for the
    // twelfth. Odd entries are deflated, so the archive mixes both settings.
    entry.data = MarkedPng(12 + i, 6 + i % 3);
    entry.deflate = i % 2 == 1;
    entries.push_back(entry);
    ++i;
  }
  // An entry with no data whose name ends in a backslash, the form of a folder.
  testui::ZipEntry folder;
  folder.name = "extra\\";
  entries.push_back(folder);
  WriteSeed("theme_archive_fuzz", "theme.zip", testui::BuildZip(entries));
  // The same target also gets bare images outside an archive. The second has no corner markers,
  // and its pixels' top bytes differ (00, FF, 80, FF), where the button's are all FF.
  WriteSeed("theme_archive_fuzz", "button.png", MarkedPng(30, 10));
  WriteSeed("theme_archive_fuzz", "plain.png",
            testui::EncodePng(2, 2, {0, 0xFFFFFFFFu, 0x80FF0000u, 0xFF00FF00u}));
}

void WriteJpegSeeds() {
  WriteSeed("jpeg_thumbnail_fuzz", "halves.jpg", windowtest::MakeJpeg(40, 30, 0xFF0000, 0x0000FF));
  // Neither side is a multiple of JPEG's 8-pixel block (17 = 2 * 8 + 1, 9 = 8 + 1), so the last
  // column and row of blocks are only partly filled.
  WriteSeed("jpeg_thumbnail_fuzz", "grey.jpg", windowtest::MakeGreyJpeg(17, 9, 128));
  WriteSeed("jpeg_thumbnail_fuzz", "gradient.jpg", testsupport::MakeJpeg(32, 24));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Die("usage: fuzz_seed_writer FOLDER");
  g_root = argv[1];
  WritePlaylistSeeds();
  WriteSettingsSeeds();
  WriteMediaSeeds();
  WriteThemeSeeds();
  WriteJpegSeeds();
  return 0;
}
