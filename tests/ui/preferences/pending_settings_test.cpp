/*
 * Checks the queue that holds changed settings until they are flushed to the settings file or
 * discarded. Pages reach it through QueueSetting, which uses whichever queue is registered as
 * active, so registering and unregistering it matters as much as the writing.
 */
#include "ui/preferences/pending_settings.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace {

TEST(PendingSettings, FlushWritesTheLastValueOfEachKeyInKeyOrderThenEmpties) {
  testsupport::TempDir dir;
  const std::string file = dir.File("bransomelle.ini");
  // The file starts with a different section, which Flush has to leave intact while adding its
  // own.
  testsupport::WriteFileBytes(file, "[bransomelle]\nmain_wnd_x=5\n");
  prefs::PendingSettings pending(nullptr, "preferences", file);
  EXPECT_FALSE(pending.HasPending());

  pending.SetInt("seek_step", 2);
  pending.SetInt("antidote", -1);
  // Replaces the 2 queued before. Although seek_step was queued first, antidote is written ahead
  // of it.
  pending.SetInt("seek_step", 250);
  EXPECT_TRUE(pending.HasPending());
  EXPECT_EQ(testsupport::ReadFileBytes(file), "[bransomelle]\nmain_wnd_x=5\n")
      << "nothing written before Flush";

  pending.Flush();
  EXPECT_FALSE(pending.HasPending());
  const std::string text = testsupport::ReadFileBytes(file);
  EXPECT_NE(text.find("main_wnd_x=5"), std::string::npos) << text;
  const size_t antidote = text.find("antidote=-1");
  const size_t seekStep = text.find("seek_step=250");
  ASSERT_NE(antidote, std::string::npos) << text;
  ASSERT_NE(seekStep, std::string::npos) << text;
  EXPECT_LT(antidote, seekStep) << "keys are written in byte order";

  // An emptied queue writes nothing more.
  pending.Flush();
  EXPECT_EQ(testsupport::ReadFileBytes(file), text);
}

TEST(PendingSettings, DiscardDropsEverything) {
  testsupport::TempDir dir;
  const std::string file = dir.File("bransomelle.ini");
  prefs::PendingSettings pending(nullptr, "preferences", file);
  // A queued 0 is a real value, so Discard has something to drop here.
  pending.SetInt("read_buffers", 0);
  pending.Discard();
  EXPECT_FALSE(pending.HasPending());
  pending.Flush();
  EXPECT_EQ(platform::IniReadString(file, "preferences", "read_buffers", "<missing>"), "<missing>");
}

TEST(PendingSettings, QueueingWhileNoWindowIsOpenGoesNowhere) {
  // The active queue is shared by the whole process, so whoever set it earlier must have cleared
  // it again.
  ASSERT_EQ(prefs::ActivePendingSettings(), nullptr);
  prefs::QueueSetting("seek_step", 7);  // must not crash

  testsupport::TempDir dir;
  prefs::PendingSettings pending(nullptr, "preferences", dir.File("x.ini"));
  prefs::SetActivePendingSettings(&pending);
  prefs::QueueSetting("seek_step", 7);
  // Cleared before the local queue goes out of scope, as the shared pointer to it would otherwise
  // dangle. The value is then read from the queue directly.
  prefs::SetActivePendingSettings(nullptr);
  EXPECT_EQ(pending.QueuedInt("seek_step", 0), 7);
}

}  // namespace
