// The two background searches of the secondary windows under
// ThreadSanitizer: the UI side takes results while the thread makes them, and
// windows close at any moment of a search.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_plugins.h"
#include "jpeg_fixture.h"
#include "pluginhost/file_tagger.h"
#include "support/temp_dir.h"
#include "ui/windows/artwork_search.h"
#include "ui/windows/tag_reader.h"

namespace {

// Each round starts a fresh reader, takes results while it works and stops it after a different
// time.
TEST(WindowsSearchThreads, TaggersAreTakenWhileTheyAreMadeAndClosingStopsAtAnyMoment) {
  windowtest::ResetFakePlugins();
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    paths.push_back("/stress/" + std::to_string(i) + ".flac");
    // Paths 1, 4, 7 and 10 are not served, which leaves 8 of the 12 and gives the bound on `taken`
    // below.
    if (i % 3 != 1) windowtest::ServeTags(paths.back(), windowtest::FakeTags{});
  }
  for (int round = 0; round < 20; ++round) {
    ui::windows::TagReader reader;
    reader.Start(paths);
    int taken = 0;
    // The time allowed goes through 0, 10, 20, 30 and 40 ms, four times in 20 rounds. With 0 the
    // reader is stopped right after its start.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(round % 5 * 10);
    while (std::chrono::steady_clock::now() < until) {
      if (reader.TakeOldest()) ++taken;
    }
    reader.Stop();
    EXPECT_LE(taken, 8);
    EXPECT_EQ(windowtest::LiveFakeTaggers(), 0);
  }
}

TEST(WindowsSearchThreads, ThumbnailsAreReadWhileTheyAreAddedAndClosingStopsAtAnyMoment) {
  windowtest::ResetFakePlugins();
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("cover.jpg"), windowtest::MakeJpeg(300, 300, 0x20A040)));
  std::vector<std::string> paths;
  // Makes 20 paths of two kinds: the first of each pair lies in the folder that holds cover.jpg,
  // the second lies elsewhere and gets a picture from the fake plugin.
  for (int i = 0; i < 10; ++i) {
    paths.push_back(dir.File(std::to_string(i) + ".flac"));
    paths.push_back("/elsewhere/" + std::to_string(i) + ".flac");
    windowtest::ServePicture(paths.back(), windowtest::MakeJpeg(40, 40, 0x102030));
  }
  for (int round = 0; round < 10; ++round) {
    ui::windows::ArtworkSearch search;
    search.Start(paths, {});
    // The limit grows from 0 to 135 ms; the loop also ends early once all paths have been
    // searched.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(round * 15);
    size_t seen = 0;
    while (std::chrono::steady_clock::now() < until && search.searchedCount() < search.pathCount()) {
      // The list is looked at only inside the callback, as the search may still be adding to it;
      // just the count is carried out.
      search.WithThumbnails([&](const std::vector<std::unique_ptr<ui::windows::ArtworkThumb>>& thumbs) {
        for (const auto& thumb : thumbs) EXPECT_EQ(thumb->picture->size(), 200u * 200u);
        seen = thumbs.size();
      });
    }
    search.Stop();
    EXPECT_LE(seen, paths.size());
    EXPECT_EQ(windowtest::LiveFakePictures(), 0);
  }
}

}  // namespace
