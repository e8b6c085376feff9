// Long tags from the decoder plug-in's tagger through the playlist's texts:
// the automatic playlist read at the next start and the track clipboard give
// every cell back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "playlist/automatic_playlist.h"
#include "playlist/row_from_tagger.h"
#include "playlist/track_clipboard_text.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace ::playlist;

// Answers Ok without waiting for anyone and collects the texts, so that a message about a cut or
// refused cell would show up at the end of the test.
struct SilentSink : platform::MessageSink {
  std::vector<std::string> texts;
  platform::MessageAnswer Show(const platform::MessageRequest& request) override {
    texts.push_back(request.text);
    return platform::MessageAnswer::Ok;
  }
};

// Compares all cells except the index column. A difference does not stop the loop, so one run
// names each cell that has changed.
void ExpectSameCells(const PlaylistRows& actual, int actualRow, const RowCells& expected) {
  for (int cell = 0; cell < kPlaylistColumnCount; ++cell) {
    if (cell == kColumnIndex) continue;
    EXPECT_EQ(actual.Cell(actualRow, cell), expected[cell]) << cell;
  }
}

// Follows one row from the tagger to a saved playlist, into a second list and through the
// clipboard text, comparing it with the cells first read after each stage.
TEST(LongTags, ReadBackWholeAtTheNextStartAndThroughTheClipboard) {
  SilentSink sink;
  platform::SetMessageSink(&sink);
  testsupport::TempDir dir;
  IniFile settings(dir.File("bransomelle.ini"));
  program::SetSettings(&settings);
  // Set before the playlist is saved and loaded, and inside the temporary folder, so that the test
  // works on its own files.
  program::SetSettingsFolder(dir.path() + "/");
  const std::string plugins = dir.File("plugins") + "/";
  ASSERT_TRUE(platform::MakeFolders(plugins));
  ASSERT_TRUE(testsupport::WriteFileBytes(
      plugins + "bransomelle-gen.so",
      testsupport::ReadFileBytes(testsupport::ProgramDir() + "/plugins/bransomelle-gen.so")));
  ASSERT_EQ(pluginhost::LoadPluginsFrom(plugins), pluginhost::LoadResult::Loaded);

  // The repeated piece has 35 characters, so the loop stops at 143 copies, or 5005 characters. Its
  // quotes, apostrophe and semicolon have to survive every text format on the way.
  std::string comment;
  while (comment.size() < 5000) comment += "a \"long\" comment, it's kept whole; ";
  // 9011 characters in all. The words at the end must come back as part of the title, which also
  // shows that its tail was not cut off.
  const std::string title = "T" + std::string(9000, 't') + " TYPE evil";
  testsupport::MediaSpec spec;
  spec.seconds = 0.2;
  spec.tags = {{"title", title}, {"comment", comment}};
  const std::string track = dir.File("long tags.flac");
  ASSERT_TRUE(testsupport::WriteMediaFile(track, spec));

  const std::optional<RowCells> cells = ReadRowCells(track);
  ASSERT_TRUE(cells);
  // Checked before anything is saved, so a tag shortened by the tagger is not mistaken for a loss
  // in the playlist's texts.
  ASSERT_EQ((*cells)[kColumnComment], comment);  // the tagger keeps the tag whole
  ASSERT_EQ((*cells)[kColumnTitle], title);
  {
    // This list is gone before the next one loads, as at a program exit, so the row can only come
    // from what was saved.
    PlaylistRows running;
    AppendRow(running, *cells);
    ASSERT_TRUE(SaveAutomaticPlaylist(running));
  }
  PlaylistRows nextStart;
  ASSERT_EQ(LoadAutomaticPlaylist(nextStart), 1);
  ASSERT_EQ(nextStart.RowCount(), 1);
  ExpectSameCells(nextStart, 0, *cells);

  // The copy works from the list's row states, so the only row is marked selected and focused
  // first.
  nextStart.SetState(0, kRowSelected | kRowFocused, kRowSelected | kRowFocused);
  const auto text = BuildClipboardText(nextStart);
  // Must hold before the text is dereferenced for the paste below.
  ASSERT_TRUE(ClipboardTextIsWhole(text.get()));
  ASSERT_EQ(PasteClipboardText(nextStart, *text), 1);
  ASSERT_EQ(nextStart.RowCount(), 2);
  ExpectSameCells(nextStart, 0, *cells);
  EXPECT_TRUE(sink.texts.empty());

  // The modules go first, then the tables that describe them and their items. The settings and
  // sink pointers are cleared last, while the locals they point to still exist.
  pluginhost::FreePluginModules();
  pluginhost::ClearPluginModuleTable();
  pluginhost::ClearPluginItemRegistry();
  pluginhost::ClearHostFunctionRegistry();
  program::SetSettingsFolder("");
  program::SetSettings(nullptr);
  platform::SetMessageSink(nullptr);
}

}  // namespace
