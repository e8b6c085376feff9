// The player and deck records: construction from settings, eject, busy tests,
// the clipboard.
#include <gtest/gtest.h>

#include "engine/deck_actions.h"
#include "engine/global_state_lock.h"
#include "engine_test_helpers.h"
#include "pluginhost/pcm_source.h"

namespace {

using enginetest::EngineTest;
using enginetest::LoadFakeTrack;
using enginetest::ScopedSettings;

// SetUp has already built both decks when a test body starts, so settings installed in the body
// reach a deck only when it is built anew.
class PlayerTest : public EngineTest {};

TEST_F(PlayerTest, FreshDeckIsIdleAtFullLevel) {
  engine::Deck* deck = engine::DeckAt(engine::kDeckA);
  ASSERT_NE(deck, nullptr);
  ASSERT_NE(engine::DeckAt(engine::kDeckB), nullptr);
  EXPECT_NE(deck, engine::DeckAt(engine::kDeckB));
  EXPECT_FALSE(deck->IsBusy());
  EXPECT_FALSE(deck->loaded);
  EXPECT_EQ(deck->position, 0.0);
  EXPECT_EQ(engine::GetFaderDeckA(), 1.0);
  // This test installs no settings, so these are the default steps.
  EXPECT_DOUBLE_EQ(deck->shiftStep, 0.1);
  EXPECT_DOUBLE_EQ(deck->tempoSmallStep, 0.01);
  EXPECT_DOUBLE_EQ(deck->seekStep, 0.1);
  EXPECT_EQ(engine::ThePlayer()->trackClipboard, nullptr);
  EXPECT_FALSE(engine::IsAnyDeckBusy());
}

// The settings count thousandths: 250 becomes 0.25. Values outside the range move to its nearest
// end: a seek step of 0 becomes 0.01, a shift step of 5000 would be 5.0 and becomes 4.0, and the
// small steps -5 and 2 both become 0.01.
TEST_F(PlayerTest, StepSettingsAreClampedWhenADeckIsBuilt) {
  ScopedSettings settings;
  settings.SetInt("seek_step", 0);
  settings.SetInt("pitch_shift_step", 5000);
  settings.SetInt("pitch_shift_altstep", -5);
  settings.SetInt("time_stretch_step", 250);
  settings.SetInt("time_stretch_altstep", 2);
  engine::EjectDeckA();  // the fresh deck reads the settings now
  engine::Deck* deck = engine::DeckAt(engine::kDeckA);
  EXPECT_DOUBLE_EQ(deck->seekStep, 0.01);
  EXPECT_DOUBLE_EQ(deck->shiftStep, 4.0);
  EXPECT_DOUBLE_EQ(deck->shiftSmallStep, 0.01);
  EXPECT_DOUBLE_EQ(deck->tempoStep, 0.25);
  EXPECT_DOUBLE_EQ(deck->tempoSmallStep, 0.01);

  // 20000 would be 20.0 and is held at 10.0. The second eject is needed because the existing deck
  // keeps the step it was built with.
  settings.SetInt("seek_step", 20000);
  engine::EjectDeckA();
  EXPECT_DOUBLE_EQ(engine::DeckAt(engine::kDeckA)->seekStep, 10.0);
}

TEST_F(PlayerTest, BusyDeckIsNotEjected) {
  LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(48000));
  engine::Deck* deck = engine::DeckAt(engine::kDeckA);

  // Each reason for being busy is set alone and cleared before the next, so a refused eject can be
  // put down to that one flag.
  deck->playing = true;
  engine::EjectDeckA();
  EXPECT_EQ(engine::DeckAt(engine::kDeckA), deck);
  deck->playing = false;

  deck->cueHeld = true;
  engine::EjectDeckA();
  EXPECT_EQ(engine::DeckAt(engine::kDeckA), deck);
  deck->cueHeld = false;

  // Holding any single hot cue must be enough, so each slot is tried in turn.
  for (int n = 0; n < engine::kHotCueCount; ++n) {
    deck->hotCueHeld[n] = true;
    EXPECT_TRUE(engine::IsDeckABusy());
    engine::EjectDeckA();
    EXPECT_EQ(engine::DeckAt(engine::kDeckA), deck) << "hot cue " << n + 1;
    deck->hotCueHeld[n] = false;
  }
  EXPECT_FALSE(engine::IsDeckBBusy());
}

TEST_F(PlayerTest, EjectReplacesTheWholeDeck) {
  enginetest::FakeTrack track = LoadFakeTrack(engine::kDeckB, testsupport::MakeRampSignal(48000));
  // The flags live in the test because the fakes die with the old deck; after the eject, track's
  // pointers must not be followed.
  bool sourceDestroyed = false, shifterDestroyed = false;
  track.source->SetDestroyedFlag(&sourceDestroyed);
  track.shifter->SetDestroyedFlag(&shifterDestroyed);
  engine::Deck* old = track.deck;
  // Copied now because the eject frees the old deck. Comparing addresses afterwards would prove
  // little, as the new deck may be allocated at the same place.
  const uint64_t oldSerial = old->serial;
  // Each field is moved away from its fresh value, so that one carried over to the new deck would
  // fail the checks below.
  old->Seek(0.5);
  old->cuePoint = 0.25;
  old->hotCues[2] = 0.75;
  old->shift = 2.0;
  old->tempo = 0.5;
  engine::SetFaderDeckB(0.5);

  engine::EjectDeckB();

  engine::Deck* fresh = engine::DeckAt(engine::kDeckB);
  EXPECT_NE(fresh->serial, oldSerial);
  EXPECT_TRUE(sourceDestroyed);
  EXPECT_TRUE(shifterDestroyed);
  EXPECT_FALSE(fresh->loaded);
  EXPECT_EQ(fresh->source, nullptr);
  EXPECT_EQ(fresh->position, 0.0);
  EXPECT_EQ(fresh->cuePoint, 0.0);
  EXPECT_TRUE(fresh->hotCues.empty());
  EXPECT_EQ(fresh->shift, 1.0);
  EXPECT_EQ(fresh->tempo, 1.0);
  // The fader was at 0.5 before the eject; 0 dB is full level again.
  EXPECT_EQ(fresh->faderDb, 0.0);
}

// The player owns the clipboard it is given, so the test never deletes one itself.
TEST_F(PlayerTest, ClipboardIsReplacedAndFreedWithThePlayer) {
  auto* first = new engine::TrackClipboard;
  first->Resize(10);
  engine::SetTrackClipboard(first);
  EXPECT_EQ(engine::ThePlayer()->trackClipboard, first);
  auto* second = new engine::TrackClipboard;
  second->Resize(20);
  engine::SetTrackClipboard(second);  // frees the first (a leak or double free fails the sanitizer build)
  EXPECT_EQ(engine::ThePlayer()->trackClipboard, second);
  // Null frees the second clipboard and leaves the player without one.
  engine::SetTrackClipboard(nullptr);
  EXPECT_EQ(engine::ThePlayer()->trackClipboard, nullptr);
  engine::SetTrackClipboard(new engine::TrackClipboard);  // freed by TearDown's DestroyPlayer
}

// A plain TEST without the fixture, because it controls the player's life itself. A second create
// returns the existing player, and one destroy is enough to end it however often create was
// called.
TEST(PlayerLifeTest, CreateTwiceGivesTheSamePlayerAndDestroyUnpublishes) {
  engine::Player* player = engine::CreatePlayer();
  EXPECT_EQ(engine::CreatePlayer(), player);
  EXPECT_EQ(engine::ThePlayer(), player);
  engine::DestroyPlayer();
  EXPECT_EQ(engine::ThePlayer(), nullptr);
  // Without a player there are no decks, so callers must expect null here even for a valid index.
  EXPECT_EQ(engine::DeckAt(0), nullptr);
  engine::DestroyPlayer();  // nothing left to do
  engine::EjectDeckA();     // no player: nothing happens
  EXPECT_FALSE(engine::IsAnyDeckBusy());
}

}  // namespace
