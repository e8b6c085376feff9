// The deck key actions.
#include "engine/deck_actions.h"

#include <gtest/gtest.h>

#include "engine/deck_worker.h"
#include "engine_test_helpers.h"
#include "pluginhost/pcm_source.h"

namespace {

using enginetest::EngineTest;
using enginetest::FakeTrack;
using enginetest::LoadFakeTrack;

// A 60-second track in deck A.
class DeckActionsTest : public EngineTest {
 protected:
  // The deck pointer is taken from the loaded track, so the tests can watch the same deck that the
  // key actions change.
  void SetUp() override {
    EngineTest::SetUp();
    track = enginetest::LoadFakeSource(engine::kDeckA, std::make_unique<testsupport::FakePcmSource>(
                                                           60 * 48000, 0.5, 0.5, enginetest::kTestRate));
    deck = track.deck;
  }
  FakeTrack track;
  engine::Deck* deck = nullptr;
};

// The press that flips playing also sets a latch, and further presses are ignored until the
// release clears it. Without the latch, the two repeats here would stop the deck and start it
// again.
TEST_F(DeckActionsTest, PlayTogglesOncePerPress) {
  engine::TogglePlayDeckA();
  EXPECT_TRUE(deck->playing);
  engine::TogglePlayDeckA();  // key repeat
  engine::TogglePlayDeckA();
  EXPECT_TRUE(deck->playing);
  engine::ReleasePlayDeckA();
  engine::TogglePlayDeckA();
  EXPECT_FALSE(deck->playing);
  engine::ReleasePlayDeckA();
  EXPECT_FALSE(engine::ThePlayer()->playLatchA);
}

// Without a track, a press must not leave the latch on, a hot cue must not be stored, and the deck
// must not become busy.
TEST_F(DeckActionsTest, UnloadedDeckNeitherPlaysNorLatches) {
  engine::TogglePlayDeckB();
  EXPECT_FALSE(engine::DeckAt(engine::kDeckB)->playing);
  EXPECT_FALSE(engine::ThePlayer()->playLatchB);
  engine::ToggleReverseDeckB();
  engine::SetHotCueDeckB(1);
  EXPECT_FALSE(engine::IsDeckBBusy());
  EXPECT_TRUE(engine::DeckAt(engine::kDeckB)->hotCues.empty());
}

TEST_F(DeckActionsTest, ReverseFlipsTheSourceWithoutFlushing) {
  engine::RunDeckWorkerPass();
  const int64_t queued = deck->QueuedBytes();
  // There has to be something queued, or the comparison after the toggle would prove nothing.
  ASSERT_GT(queued, 0);
  engine::ToggleReverseDeckA();
  EXPECT_TRUE(track.source->GetReverse());
  EXPECT_EQ(deck->QueuedBytes(), queued);
  engine::ToggleReverseDeckA();
  EXPECT_FALSE(track.source->GetReverse());
}

// On an idle deck the scan keys make a single step and start no scan, so there is nothing for a
// release to end. A step that would leave the track stops at its border: from 0.05 a rewind lands
// on 0.0. The step keys move by 0.1 s, so one step forward and two back take 10.0 to 9.9.
TEST_F(DeckActionsTest, IdleRewindAndFastForwardStepWithinTheTrack) {
  deck->Seek(0.05);
  engine::RewindDeckA();
  EXPECT_EQ(deck->position, 0.0);
  deck->Seek(deck->length - 0.05);
  engine::FastForwardDeckA();
  EXPECT_EQ(deck->position, deck->length);
  EXPECT_FALSE(deck->rewinding || deck->fastForwarding);
  deck->Seek(10.0);
  engine::StepForwardDeckA();
  EXPECT_DOUBLE_EQ(deck->position, 10.1);
  engine::StepBackDeckA();
  engine::StepBackDeckA();
  EXPECT_DOUBLE_EQ(deck->position, 9.9);
}

TEST_F(DeckActionsTest, ScanOnBusyDeckRestoresWhatItFound) {
  deck->playing = true;
  deck->shift = 1.2;
  deck->tempo = 0.9;

  // A scan on a busy deck saves shift, tempo and direction, then sets both shift and tempo to 4.0.
  engine::FastForwardDeckA();
  EXPECT_TRUE(deck->fastForwarding);
  EXPECT_EQ(deck->shift, 4.0);
  EXPECT_EQ(deck->tempo, 4.0);
  EXPECT_FALSE(track.source->GetReverse());

  // Rewind while fast-forwarding: the fast-forward ends, the rewind saves the
  // values the fast-forward gave back.
  engine::RewindDeckA();
  EXPECT_FALSE(deck->fastForwarding);
  EXPECT_TRUE(deck->rewinding);
  EXPECT_TRUE(track.source->GetReverse());
  // The order matters: if the rewind saved before the fast-forward had given its values back, it
  // would save 4.0, and the deck would stay at that speed after the release.
  EXPECT_EQ(deck->savedShift, 1.2);
  EXPECT_EQ(deck->savedTempo, 0.9);
  EXPECT_FALSE(deck->savedReverse);

  // The release writes the saved values back whatever happened meanwhile, so the tempo returns to
  // exactly 0.9.
  engine::IncreaseTempoDeckA();  // undone by the release
  engine::SetRewindDeckA(false);
  EXPECT_FALSE(deck->rewinding);
  EXPECT_EQ(deck->shift, 1.2);
  EXPECT_EQ(deck->tempo, 0.9);
  EXPECT_FALSE(track.source->GetReverse());
}

// On a stopped deck the press moves the cue point from 3.0 to 12.0. Holding the key makes the deck
// busy although playing is off, and the release ends that.
TEST_F(DeckActionsTest, CueOnStoppedDeckSetsThePointWhereTheDeckStands) {
  deck->cuePoint = 3.0;
  deck->Seek(12.0);
  engine::EnableCueDeckA();
  EXPECT_EQ(deck->cuePoint, 12.0);
  EXPECT_EQ(deck->position, 12.0);
  EXPECT_TRUE(deck->IsBusy());
  engine::ReleaseCueDeckA();
  EXPECT_EQ(deck->position, 12.0);
  EXPECT_FALSE(deck->IsBusy());
}

// On a playing deck the old cue point is kept and the deck jumps to it. Playing goes off, but the
// held cue keeps the deck busy until the release.
TEST_F(DeckActionsTest, CueOnPlayingDeckStopsAndReturnsToThePoint) {
  deck->cuePoint = 3.0;
  deck->Seek(30.0);
  deck->playing = true;
  engine::EnableCueDeckA();
  EXPECT_FALSE(deck->playing);
  EXPECT_EQ(deck->position, 3.0);
  EXPECT_TRUE(deck->IsBusy());
  engine::ReleaseCueDeckA();
  EXPECT_EQ(deck->position, 3.0);
  EXPECT_FALSE(deck->IsBusy());
}

TEST_F(DeckActionsTest, CueOnPlayingDeckAtThePointOnlyHolds) {
  deck->cuePoint = 3.0;
  deck->Seek(3.0);
  deck->playing = true;
  // Counted after the seek above, so a seek made by the cue press would show. The deck already
  // stands on the point and has no reason to drop its queue.
  const int seeks = track.source->setPositionCalls;
  engine::EnableCueDeckA();
  EXPECT_TRUE(deck->playing);
  EXPECT_TRUE(deck->cueHeld);
  EXPECT_EQ(track.source->setPositionCalls, seeks);
}

// Releasing a cue normally leaves the deck idle. Play pressed during the hold sets playing, and
// the release must leave that on.
TEST_F(DeckActionsTest, PlayPressedWhileCueHeldKeepsPlayingAfterRelease) {
  deck->Seek(5.0);
  engine::EnableCueDeckA();
  engine::TogglePlayDeckA();
  engine::ReleaseCueDeckA();
  EXPECT_TRUE(deck->playing);
  EXPECT_EQ(deck->position, 5.0);
}

TEST_F(DeckActionsTest, CueAtTheEndKeepsTheOldPoint) {
  deck->cuePoint = 3.0;
  // The seek is clamped to the length. A cue point there would have nothing to play, so the press
  // goes back to 3.0 instead of storing a new one.
  deck->Seek(deck->length + 1.0);  // at the end, nothing queued
  engine::EnableCueDeckA();
  EXPECT_EQ(deck->cuePoint, 3.0);
  EXPECT_EQ(deck->position, 3.0);
  EXPECT_TRUE(deck->cueHeld);
}

TEST_F(DeckActionsTest, CueHeldOnUnloadedDeckMakesItBusy) {
  engine::Deck* deckB = engine::DeckAt(engine::kDeckB);
  engine::EnableCueDeckB();
  EXPECT_TRUE(engine::IsDeckBBusy());
  // Eject refuses a busy deck, and a held cue counts as busy even with no track. The unchanged
  // deck pointer shows that nothing was ejected.
  engine::EjectDeckB();
  EXPECT_EQ(engine::DeckAt(engine::kDeckB), deckB);
  engine::ReleaseCueDeckB();
  EXPECT_FALSE(engine::IsDeckBBusy());
}

TEST_F(DeckActionsTest, HotCueIsStoredThenJumpedTo) {
  deck->Seek(7.0);
  // The first press finds no point under number 2 and stores the current position; a press after
  // that jumps to the stored one.
  engine::SetHotCueDeckA(2);
  EXPECT_EQ(deck->hotCues.at(2), 7.0);
  EXPECT_EQ(deck->position, 7.0);
  EXPECT_TRUE(deck->IsBusy());
  engine::SetHotCueDeckA(2);  // repeat while held: nothing changes
  deck->Seek(9.0);            // the deck plays on while held
  // On a stopped deck the release returns to the stored point, here from 9.0 to 7.0.
  engine::ReleaseHotCueDeckA(2);
  EXPECT_EQ(deck->position, 7.0);
  EXPECT_FALSE(deck->IsBusy());

  deck->Seek(20.0);
  engine::SetHotCueDeckA(2);
  EXPECT_EQ(deck->position, 7.0);
  EXPECT_EQ(deck->hotCues.at(2), 7.0);
  engine::ReleaseHotCueDeckA(2);
}

TEST_F(DeckActionsTest, ClearedHotCueReleasedOnStoppedDeckGoesToTheStart) {
  deck->Seek(7.0);
  engine::SetHotCueDeckA(4);
  engine::ClearHotCueDeckA(4);
  // Hot cue numbers start at 1 and the held flags at 0, so cue 4 is flag 3. Clearing removes the
  // point but not the flag, so the release still runs and, with no point to return to, goes to the
  // start.
  EXPECT_TRUE(deck->hotCueHeld[3]);
  engine::ReleaseHotCueDeckA(4);
  EXPECT_EQ(deck->position, 0.0);
  EXPECT_FALSE(deck->HasHotCue(4));
}

TEST_F(DeckActionsTest, HotCueReleaseOnPlayingDeckDoesNotMove) {
  deck->Seek(7.0);
  deck->playing = true;
  engine::SetHotCueDeckA(1);
  deck->Seek(8.0);
  // While playing is on, the release lets the deck run on from 8.0 and does not go back to the
  // stored 7.0.
  engine::ReleaseHotCueDeckA(1);
  EXPECT_EQ(deck->position, 8.0);
}

// The normal step is 0.1 and the small one 0.01, both kept within 0.25 to 4.0. So 3.95 + 0.1 ends
// at 4.0, and 0.3 - 0.1 ends at 0.25. Results at a limit are compared exactly, the others with
// rounding allowed.
TEST_F(DeckActionsTest, ShiftAndTempoStepsStayInRange) {
  deck->shift = 3.95;
  engine::IncreaseShiftDeckA();
  EXPECT_EQ(deck->shift, 4.0);
  deck->shift = 0.3;
  engine::DecreaseShiftDeckA();
  EXPECT_EQ(deck->shift, 0.25);
  engine::IncreaseShiftSmallDeckA();
  EXPECT_DOUBLE_EQ(deck->shift, 0.26);
  engine::DecreaseTempoSmallDeckA();
  EXPECT_DOUBLE_EQ(deck->tempo, 0.99);
  engine::IncreaseTempoDeckA();
  EXPECT_DOUBLE_EQ(deck->tempo, 1.09);
  engine::DecreaseTempoDeckA();
  engine::IncreaseTempoSmallDeckA();
  EXPECT_DOUBLE_EQ(deck->tempo, 1.0);
  deck->tempo = 0.26;
  engine::DecreaseTempoDeckA();
  EXPECT_EQ(deck->tempo, 0.25);
  engine::ResetShiftTempoDeckA();
  EXPECT_EQ(deck->shift, 1.0);
  EXPECT_EQ(deck->tempo, 1.0);
}

TEST_F(DeckActionsTest, CrossfadeTowardATakesBDownByTheFaderArithmetic) {
  // The truncation of the fader mapping shows from 0.2 on: 0.3 - 0.1 is a
  // hair below 0.2, which truncates to 199 thousandths.
  const double expectedB[] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.199, 0.098, 0.0, 0.0};
  // Deck A is already at full level, so each press lowers B. Every step reads B's position back
  // through the mapping, so the truncation adds up: 0.199 is followed by 0.098. The eleventh press
  // finds B at zero and leaves it there.
  for (double b : expectedB) {
    engine::FaderDeckA();
    EXPECT_EQ(engine::GetFaderDeckA(), 1.0);
    EXPECT_NEAR(engine::GetFaderDeckB(), b, 1e-12);
  }
  EXPECT_EQ(engine::DeckAt(engine::kDeckB)->faderDb, -150.0);

  // Toward B: B comes up first, A stays until B would pass full level.
  engine::FaderDeckB();
  EXPECT_EQ(engine::GetFaderDeckA(), 1.0);
  EXPECT_NEAR(engine::GetFaderDeckB(), 0.1, 1e-12);

  engine::ResetFader();
  EXPECT_EQ(engine::DeckAt(engine::kDeckA)->faderDb, 0.0);
  EXPECT_EQ(engine::DeckAt(engine::kDeckB)->faderDb, 0.0);
  engine::FaderSmallDeckA();
  EXPECT_EQ(engine::GetFaderDeckA(), 1.0);
  EXPECT_NEAR(engine::GetFaderDeckB(), 0.95, 1e-12);
  // One small step is 0.05. B reaches full level from 0.95 and A comes down in the same press.
  engine::FaderSmallDeckB();
  EXPECT_NEAR(engine::GetFaderDeckA(), 0.95, 1e-12);
  EXPECT_NEAR(engine::GetFaderDeckB(), 1.0, 1e-12);
}

TEST_F(DeckActionsTest, FaderPositionsAreClamped) {
  engine::SetFaderDeckA(-0.5);
  EXPECT_EQ(deck->faderDb, -150.0);
  engine::SetFaderDeckA(1.5);
  EXPECT_EQ(deck->faderDb, 0.0);
  // The fader is not a plain gain: its middle is -10 dB, where a gain of one half would be about
  // -6 dB.
  engine::SetFaderDeckA(0.5);
  EXPECT_DOUBLE_EQ(deck->faderDb, -10.0);
}

// A held cue keeps a deck heard by itself, so stop must leave it to its own release.
TEST_F(DeckActionsTest, StopClearsPlayingOnly) {
  deck->playing = true;
  deck->cueHeld = true;
  engine::StopDeckA();
  EXPECT_FALSE(deck->playing);
  EXPECT_TRUE(deck->cueHeld);
}

}  // namespace
