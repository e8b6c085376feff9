// A libcrypto without SHA-1 (OPENSSL_CONF names a configuration with the
// null provider only, set for this executable alone): a load cannot name its
// cache file, so it must change nothing rather than end the process.
#include <gtest/gtest.h>

#include "../engine_test_helpers.h"
#include "../fake_plugin_items.h"
#include "engine/deck.h"
#include "engine/player.h"
#include "engine/prepare/cache_naming.h"
#include "engine/prepare/media_loader.h"
#include "platform/paths.h"
#include "platform/sha1.h"

namespace {

class MediaLoaderWithoutSha1 : public enginetest::EngineTest {};

TEST_F(MediaLoaderWithoutSha1, LoadFailsCleanlyAndWritesNothing) {
  ASSERT_EQ(platform::Sha1Hex("x"), "") << "the test's libcrypto configuration was not applied";
  enginetest::ScopedSettings settings;
  enginetest::RegisterFakeMediaPlugins();
  enginetest::SetFakeTrack("/music/a.flac", [] {
    return std::make_unique<testsupport::FakePcmSource>(std::vector<double>(9600, 0.25), 48000.0);
  });
  engine::MediaLoader& loader = engine::TheMediaLoader();
  loader.SetBackgroundThreadEnabled(false);
  engine::Deck* deckBefore = engine::DeckAt(engine::kDeckA);

  EXPECT_EQ(engine::CachePathFor("/music/a.flac", true), "");
  loader.Load("/music/a.flac", engine::kDeckA);
  EXPECT_FALSE(loader.IsPending());
  loader.RunPendingJob();

  EXPECT_EQ(engine::DeckAt(engine::kDeckA), deckBefore);
  EXPECT_FALSE(engine::DeckAt(engine::kDeckA)->loaded);
  EXPECT_FALSE(platform::IsFolder(settings.folder() + "cache"));
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(settings.folder(), &entries));
  for (const auto& entry : entries) EXPECT_EQ(entry.name, "bransomelle.ini");

  loader.Shutdown();
  enginetest::ForgetFakeTracks();
}

}  // namespace
