/*
 * Checks how the list of registered plug-in items becomes the tree of preference pages. Four pages
 * are fixed, while the media library and audio system pages depend on matching item names. Each
 * audio device becomes a child whose page id leads back to its registry row.
 */
#include "ui/preferences/page_tree.h"

#include <gtest/gtest.h>

#include "pluginhost/registries.h"

namespace {

// The items keep pointers into the array, so it is static and outlives the call. It has room for
// 16 names.
std::vector<pluginhost::PluginItem> Items(std::vector<std::string> names) {
  static const int records[16] = {};
  std::vector<pluginhost::PluginItem> items;
  for (size_t i = 0; i < names.size(); ++i) items.push_back({&records[i], names[i]});
  return items;
}

std::vector<std::string> RootLabels(const std::vector<prefs::PageTreeEntry>& tree) {
  std::vector<std::string> labels;
  for (const auto& entry : tree) labels.push_back(entry.label);
  return labels;
}

TEST(PageTree, FixedPagesOnlyWithoutAudioOrLibraryItems) {
  // An audio_streamer item alone does not bring in the audio system page; that takes an
  // audio_device item.
  auto tree = prefs::BuildPageTree(Items({"pcmsrc", "tagger", "audio_streamer:WaveOut"}));
  EXPECT_EQ(RootLabels(tree), (std::vector<std::string>{"General", "Disk I/O", "EBU R128", "PS/TS"}));
  EXPECT_EQ(tree[0].id, prefs::kGeneralPageId);
  EXPECT_EQ(tree[1].id, prefs::kDiskIoPageId);
  EXPECT_EQ(tree[2].id, prefs::kEbur128PageId);
  EXPECT_EQ(tree[3].id, prefs::kPsTsPageId);
}

TEST(PageTree, AudioSystemChildrenCarryTheirRegistryRowAndLibraryAppearsOnce) {
  // Child ids are 1200 plus the row among all items: WaveOut is in row 1 and Jack in row 4, giving
  // 1201 and 1204. The two media library items share one entry.
  auto tree =
      prefs::BuildPageTree(Items({"pcmsrc", "audio_device:WaveOut", "media_library", "audio_streamer:Jack",
                                  "audio_device:Jack", "media_library:Shelf"}));
  ASSERT_EQ(RootLabels(tree), (std::vector<std::string>{"General", "Media library", "Audio system",
                                                        "Disk I/O", "EBU R128", "PS/TS"}));
  const prefs::PageTreeEntry& library = tree[1];
  EXPECT_EQ(library.id, prefs::kMediaLibraryPageId);
  EXPECT_TRUE(library.hasExpandButton);
  EXPECT_TRUE(library.children.empty());

  const prefs::PageTreeEntry& audio = tree[2];
  EXPECT_EQ(audio.id, prefs::kAudioSystemPageId);
  EXPECT_TRUE(audio.hasExpandButton);
  ASSERT_EQ(audio.children.size(), 2u);
  EXPECT_EQ(audio.children[0].label, "WaveOut");
  EXPECT_EQ(audio.children[0].id, 1201);
  EXPECT_EQ(audio.children[1].label, "Jack");
  EXPECT_EQ(audio.children[1].id, 1204);
}

TEST(PageTree, NamesThatOnlyBeginLikeAnAudioDeviceLoseThirteenCharactersSafely) {
  struct Case {
    const char* name;
    // The name test compares the twelve characters of "audio_device", but the label drops
    // thirteen, to take the colon along. "audio_devicesX" thus loses its "s" and leaves "X", and a
    // name of just twelve characters must give an empty label.
    const char* label;
  } cases[] = {{"audio_device", ""}, {"audio_device:", ""}, {"audio_devicesX", "X"}, {"audio_device:A", "A"}};
  for (const Case& c : cases) {
    EXPECT_TRUE(prefs::IsAudioDeviceItemName(c.name)) << c.name;
    EXPECT_EQ(prefs::AudioSystemNameOf(c.name), c.label) << c.name;
  }
  EXPECT_FALSE(prefs::IsAudioDeviceItemName("audio_devic"));
  EXPECT_FALSE(prefs::IsAudioDeviceItemName("Audio_device:X"));
}

}  // namespace
