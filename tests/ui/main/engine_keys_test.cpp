// Keys reaching the decks of the real engine. No plug-in is loaded, so the
// audio system finds no output and the decks hold no track; the actions that
// need none still show the whole road from a key event to a deck.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "application_quit.h"
#include "engine/deck_actions.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "engine/prepare/media_loader.h"
#include "platform/ini_file.h"
#include "pluginhost/program_state.h"
#include "tests/support/fake_pcm_source.h"
#include "tests/support/temp_dir.h"
#include "ui/decks/decks_test_support.h"
#include "ui/main/app.h"
#include "ui/main/app_record.h"
#include "ui/main/engine_control.h"
#include "ui/main/load_window.h"
#include "ui/main/main_window.h"

namespace {

class EngineKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = std::make_unique<IniFile>(dir_.File("bransomelle.ini"));
    program::SetSettings(settings_.get());
    program::SetSettingsFolder(dir_.path() + "/");
    program::SetProgramFolder(dir_.path() + "/");
    ui::Components() = {};
    app_ = CreateApp();
    ASSERT_TRUE(CreateMainWindow(app_));
  }
  void TearDown() override {
    DestroyApp(app_);
    testui::ResetApplicationQuit();
    program::SetSettings(nullptr);
  }

  void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(type, key, modifiers);
    event.setTimestamp(++timestamp_);
    QApplication::sendEvent(app_->mainWindow->clientArea(), &event);
  }
  void Tap(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Key(QEvent::KeyPress, key, modifiers);
    Key(QEvent::KeyRelease, key, modifiers);
  }
  engine::Deck* DeckA() { return engine::DeckAt(engine::kDeckA); }
  engine::Deck* DeckB() { return engine::DeckAt(engine::kDeckB); }

  testsupport::TempDir dir_;
  std::unique_ptr<IniFile> settings_;
  App* app_ = nullptr;
  quint64 timestamp_ = 5000;
};

// A settings read while the GlobalStateLock is held would keep the deck
// worker waiting on a busy disk: each open of the settings file checks that
// another thread can take the lock meanwhile.
std::atomic<int> g_opensUnderTheLock{0};
std::atomic<int> g_destroyedUnderTheLock{0};

int OpenCheckingTheLock(const char* path, int flags) {
  if (!decks_test::AnotherThreadTakesTheGlobalStateLockWithin(std::chrono::milliseconds(200)))
    g_opensUnderTheLock++;
  return ::open(path, flags);
}

// A deck's source, whose destruction closes the track's files.
class SourceCheckingTheLock : public testsupport::FakePcmSource {
 public:
  SourceCheckingTheLock() : FakePcmSource(std::vector<double>(64, 0.0), 48000.0) {}
  ~SourceCheckingTheLock() override {
    if (!decks_test::AnotherThreadTakesTheGlobalStateLockWithin(std::chrono::milliseconds(200)))
      g_destroyedUnderTheLock++;
  }
};

void GiveDeckASource(int deckIndex) {
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  engine::DeckAt(deckIndex)->source = std::make_unique<SourceCheckingTheLock>();
}

// A settings read or a file closed while the GlobalStateLock is held would
// keep the deck worker waiting on a busy disk: each open of the settings
// file, and the ejected decks' sources as they go, check that another thread
// can take the lock meanwhile.
TEST_F(EngineKeysTest, EjectsTouchNoFileWithTheLockHeld) {
  ASSERT_TRUE(settings_->WriteIniInt("seek_step", 250, "preferences"));
  static const platform::IniFileReadCalls checking = {
      &OpenCheckingTheLock, [](int fd, void* buffer, size_t bytes) { return ::read(fd, buffer, bytes); }};
  g_opensUnderTheLock = 0;
  g_destroyedUnderTheLock = 0;
  platform::SetIniFileReadCalls(&checking);
  GiveDeckASource(engine::kDeckA);
  app_->engine->RunDeckAction(ui::KeyAction::EjectDeckA, ui::KeyPhase::Press);
  const double afterKey = DeckA()->seekStep;
  GiveDeckASource(engine::kDeckA);
  GiveDeckASource(engine::kDeckB);
  app_->engine->EjectBothDecks();
  GiveDeckASource(engine::kDeckB);
  app_->engine->StopAndEjectBothDecks();
  const double afterBoth = DeckB()->seekStep;
  platform::SetIniFileReadCalls(nullptr);
  EXPECT_EQ(g_opensUnderTheLock.load(), 0);
  EXPECT_EQ(g_destroyedUnderTheLock.load(), 0);
  // The fresh decks still take the steps of the settings.
  EXPECT_DOUBLE_EQ(afterKey, 0.25);
  EXPECT_DOUBLE_EQ(afterBoth, 0.25);
}

TEST_F(EngineKeysTest, WithoutAnOutputThePreferencesAreAskedFor) {
  EXPECT_NE(engine::ThePlayer(), nullptr);
  EXPECT_EQ(settings_->ReadInt("preferences", "last_page", 0), 2);
}

TEST_F(EngineKeysTest, ShiftTempoAndFaderKeysChangeTheDecks) {
  Tap(Qt::Key_F2);
  Tap(Qt::Key_F2, Qt::ShiftModifier);
  Tap(Qt::Key_F7);
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  EXPECT_NEAR(DeckA()->shift, 1.11, 1e-9);
  EXPECT_NEAR(DeckB()->tempo, 0.9, 1e-9);
}

TEST_F(EngineKeysTest, FaderKeysCrossfade) {
  Tap(Qt::Key_G);
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    EXPECT_NEAR(engine::GetFaderDeckA(), 1.0, 1e-9);
    EXPECT_NEAR(engine::GetFaderDeckB(), 0.9, 0.002);
  }
  Tap(Qt::Key_R);
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  EXPECT_EQ(DeckB()->faderDb.load(), 0.0);
}

TEST_F(EngineKeysTest, AHeldCueIsLetGoWhenTheProgramLosesTheFocus) {
  Key(QEvent::KeyPress, Qt::Key_J);
  engine::Deck* held = nullptr;
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    held = DeckB();
    EXPECT_TRUE(held->cueHeld);
  }
  Tap(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    EXPECT_EQ(DeckB(), held) << "a busy deck is not ejected";
  }
  // The release happens in another application.
  app_->OnApplicationActive(false);
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    EXPECT_FALSE(DeckB()->cueHeld);
  }
  Tap(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  EXPECT_NE(DeckB(), held) << "ejected once idle";
}

TEST_F(EngineKeysTest, TheLoadingWindowFollowsARealJob) {
  // No plug-in can decode the file, so the job ends on its own soon.
  engine::TheMediaLoader().Load(dir_.File("missing.flac"), engine::kDeckA);
  app_->OnTimer(ui::kTimerModalWindows);
  if (engine::TheMediaLoader().IsPending() || ui::LoadWindowHandle()) {
    EXPECT_NE(ui::LoadWindowHandle(), nullptr);
  }
  QElapsedTimer clock;
  clock.start();
  while ((ui::LoadWindowHandle() || engine::TheMediaLoader().IsPending()) && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(ui::LoadWindowHandle(), nullptr);
  EXPECT_FALSE(engine::TheMediaLoader().IsPending());
}

TEST_F(EngineKeysTest, QuittingDuringAJobStopsItBeforeThePlayerGoes) {
  engine::TheMediaLoader().Load(dir_.File("missing.flac"), engine::kDeckB);
  app_->OnCommand(40215);
  QCoreApplication::processEvents();
  EXPECT_EQ(app_->mainWindow, nullptr);
  EXPECT_FALSE(engine::TheMediaLoader().IsPending());
  EXPECT_EQ(engine::ThePlayer(), nullptr);
}

TEST_F(EngineKeysTest, QuittingFreesThePlayer) {
  app_->OnCommand(40215);
  QCoreApplication::processEvents();
  EXPECT_EQ(app_->mainWindow, nullptr);
  EXPECT_EQ(engine::ThePlayer(), nullptr);
}

}  // namespace
