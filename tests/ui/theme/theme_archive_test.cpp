/*
 * Builds small zip files in memory, writes them to a temporary folder and checks what the archive
 * reader keeps of them. Sound entries must come back byte for byte under their stored names, while
 * entries whose headers contradict their data must vanish without failing the load. Files that are
 * no usable zip must leave the archive unloaded. The fixture supplies the folder and one archive
 * object, which a test may load several times in a row.
 */
#include "ui/theme/theme_archive.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "zip_builder.h"

namespace ui {
namespace {

using testui::BuildZip;
using testui::ZipEntry;

// Turns a null result into a text of its own, so that a comparison can tell an absent entry from
// an empty one, which gives "".
std::string Bytes(const std::vector<unsigned char>* bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

class ThemeArchiveTest : public ::testing::Test {
 protected:
  // The file name is fixed, so a second archive written in one test takes the place of the first.
  std::string Write(const std::string& bytes) {
    const std::string path = dir_.File("theme.zip");
    EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
    return path;
  }
  // Declared before archive_, so the folder is destroyed after the archive object that reads from
  // it.
  testsupport::TempDir dir_;
  ThemeArchive archive_;
};

TEST_F(ThemeArchiveTest, ReadsEveryEntryByItsStoredName) {
  const std::string path = Write(BuildZip({
      {.name = "play.png", .data = "stored bytes"},
      {.name = "stop.png", .data = std::string(5000, 'x') + "tail", .deflate = true},
      {.name = "skin/pause.png", .data = "nested"},
  }));
  ASSERT_TRUE(archive_.Load(path));
  EXPECT_TRUE(archive_.IsLoaded());
  EXPECT_EQ(archive_.GetPath(), path);
  EXPECT_EQ(Bytes(archive_.Find("play.png")), "stored bytes");
  EXPECT_EQ(Bytes(archive_.Find("stop.png")), std::string(5000, 'x') + "tail");
  EXPECT_EQ(archive_.Find("pause.png"), nullptr) << "a name inside a folder does not match the bare name";
  EXPECT_EQ(Bytes(archive_.Find("skin/pause.png")), "nested");
  EXPECT_EQ(archive_.Find("PLAY.PNG"), nullptr) << "names are case-sensitive";

  archive_.Clear();
  EXPECT_FALSE(archive_.IsLoaded());
  EXPECT_EQ(archive_.GetPath(), "");
  EXPECT_TRUE(archive_.entries().empty());
}

TEST_F(ThemeArchiveTest, FoldersDuplicatesAndOddNames) {
  const std::string longName(3000, 'n');
  const std::string path = Write(BuildZip({
      {.name = "skin/", .data = ""},
      {.name = "old\\", .data = "skipped"},
      {.name = "twice.png", .data = "first"},
      {.name = "twice.png", .data = "second"},
      {.name = "", .data = "no name"},
      {.name = longName, .data = "long"},
      {.name = std::string("nul\0inside", 10), .data = "cut at the NUL"},
  }));
  ASSERT_TRUE(archive_.Load(path));
  EXPECT_EQ(Bytes(archive_.Find("skin/")), "") << "a folder entry ending in / reads as an empty file";
  EXPECT_EQ(archive_.Find("old\\"), nullptr) << "an entry ending in a backslash is a folder";
  EXPECT_EQ(Bytes(archive_.Find("twice.png")), "second");
  EXPECT_EQ(archive_.Find(""), nullptr) << "an unnamed entry is skipped";
  // The 3000-character name is found under its first kNameBufferBytes - 1 characters, the last
  // byte being left for the terminator.
  EXPECT_EQ(Bytes(archive_.Find(std::string(ThemeArchive::kNameBufferBytes - 1, 'n'))), "long");
  EXPECT_EQ(Bytes(archive_.Find("nul")), "cut at the NUL");
  // Of seven entries four remain: "skin/", "twice.png", the shortened long name and "nul". The
  // backslash folder and the unnamed entry are skipped, and the two "twice.png" entries share one
  // place.
  EXPECT_EQ(archive_.entries().size(), 4u);
}

TEST_F(ThemeArchiveTest, DropsEntriesThatDoNotReadBackAsDescribed) {
  const std::string path = Write(BuildZip({
      {.name = "good.png", .data = "good"},
      {.name = "claims_more.png", .data = "short", .uncompressedSize = 500},
      {.name = "claims_less.png", .data = "longer than said", .uncompressedSize = 4},
      {.name = "bad_crc.png", .data = "checksum", .crc = 0x12345678},
      {.name = "huge.png", .data = "tiny", .uncompressedSize = 0xFFFFFFF0u},
      {.name = "deflated_short.png",
       .data = std::string(100, 'z'),
       .deflate = true,
       .uncompressedSize = 1000},
      {.name = "after.png", .data = "after"},
  }));
  ASSERT_TRUE(archive_.Load(path));
  EXPECT_EQ(Bytes(archive_.Find("good.png")), "good");
  // This entry follows the faulty ones, so finding it shows that a dropped entry does not end the
  // reading.
  EXPECT_EQ(Bytes(archive_.Find("after.png")), "after");
  for (const char* dropped :
       {"claims_more.png", "claims_less.png", "bad_crc.png", "huge.png", "deflated_short.png"}) {
    EXPECT_EQ(archive_.Find(dropped), nullptr) << dropped;
  }
}

TEST_F(ThemeArchiveTest, MissingEmptyAndBrokenArchives) {
  EXPECT_FALSE(archive_.Load(dir_.File("absent.zip")));
  EXPECT_FALSE(archive_.IsLoaded());
  EXPECT_FALSE(archive_.Load(Write("this is not a zip file at all, just text")));
  EXPECT_FALSE(archive_.Load(Write("")));

  // minizip refuses to open an archive without entries; either way it holds nothing.
  archive_.Load(Write(BuildZip({})));
  EXPECT_FALSE(archive_.IsLoaded());

  std::string truncated = BuildZip({{.name = "a.png", .data = std::string(4000, 'a')}});
  // The directory of a zip lies at its end, so half the file is just part of the 4000 stored bytes
  // with nothing to locate them.
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(archive_.Load(Write(truncated)));
}

TEST(ThemeArchivePath, IsBesideTheProgram) {
  EXPECT_EQ(ThemeArchivePath("/opt/bransomelle/"), "/opt/bransomelle/themes/mask.bransomelle_theme");
}

}  // namespace
}  // namespace ui
