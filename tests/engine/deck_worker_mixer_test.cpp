// The deck worker's rendering and the mixer, driven pass by pass and callback
// by callback.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio_thread/mixer.h"
#include "engine/deck_actions.h"
#include "engine/deck_worker.h"
#include "engine/fader.h"
#include "engine/output_rate.h"
#include "engine_test_helpers.h"
#include "pluginhost/pcm_source.h"

namespace {

using enginetest::EngineTest;
using enginetest::FakeTrack;
using enginetest::kTestRate;
using enginetest::LoadFakeTrack;
using enginetest::Mix;
using enginetest::QueuedFrames;

class DeckWorkerMixerTest : public EngineTest {};

// Plays deck A until the mixer and the worker have ended it, collecting the
// left channel of every frame the mixer wrote.
std::vector<double> PlayOut(engine::Deck& deck, int framesPerCallback = 512, int maxCallbacks = 10000) {
  std::vector<double> left;
  // The callback limit ends the loop for a deck that never stops, so a failure shows up as a wrong
  // length and not as a hang.
  for (int i = 0; i < maxCallbacks && deck.playing; ++i) {
    // The worker goes first, so the mixer finds a filled queue. It is also the worker that
    // switches playing off, after an earlier mix has noticed the end.
    engine::RunDeckWorkerPass();
    std::vector<double> out = Mix(framesPerCallback);
    // Zeros are taken as silence and dropped. This suits the ramp signal, whose first left value
    // is 1/65536 and not 0.
    for (int frame = 0; frame < framesPerCallback; ++frame)
      if (out[2 * frame] != 0.0) left.push_back(out[2 * frame]);
  }
  // One more pass, so that callers see the deck after the worker has had its turn.
  engine::RunDeckWorkerPass();
  return left;
}

TEST_F(DeckWorkerMixerTest, IdleDecksGiveZeros) {
  LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(48000, 0.5, 0.5));
  // The worker fills idle decks too, so there is sound waiting in the queue; the mixer has to
  // leave it alone while the deck is not playing.
  engine::RunDeckWorkerPass();
  for (int channels : {1, 2, 6}) {
    std::vector<double> out = Mix(300, channels);
    for (double value : out) ASSERT_EQ(value, 0.0) << channels;
  }
}

TEST_F(DeckWorkerMixerTest, WorkerFillsAboutTheThreshold) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(480000));
  engine::RunDeckWorkerPass();
  // The worker renders whole blocks until at least 200 ms are queued, so it overshoots by less
  // than one block of 2048 frames. At 48000 frames a second, 200 ms is 9600 frames: four blocks
  // give 8192, too few, and the fifth brings 10240, about 213 ms.
  const double queuedMs = QueuedFrames(*track.deck) * 1000.0 / kTestRate;
  EXPECT_GE(queuedMs, 200.0);
  EXPECT_LT(queuedMs, 200.0 + 2048 * 1000.0 / kTestRate);
  EXPECT_FALSE(track.deck->BufferLevel());
  EXPECT_EQ(track.shifter->sampleRate, kTestRate);
  EXPECT_EQ(track.shifter->channels, 2);
  // Deck B holds no track and gets nothing.
  EXPECT_EQ(engine::DeckAt(engine::kDeckB)->QueuedBytes(), 0);
}

TEST_F(DeckWorkerMixerTest, NothingIsFilledWithoutARate) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(48000));
  // With the rate at zero, both the worker and a direct call must give up before the source is
  // read.
  engine::PublishActiveSampleRate(0.0);
  engine::RunDeckWorkerPass();
  EXPECT_EQ(track.deck->QueuedBytes(), 0);
  EXPECT_FALSE(track.deck->RenderBlock());
  EXPECT_EQ(track.source->getSamplesCalls, 0);
}

TEST_F(DeckWorkerMixerTest, PlayingDeckComesOutUnchangedAcrossSplitBlocks) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(48000));
  track.deck->playing = true;
  engine::RunDeckWorkerPass();
  // 700-frame callbacks cut the 2048-frame blocks at changing places.
  int frame = 0;
  // The six callbacks cover 4200 frames, so the block borders at 2048 and 4096 fall inside the
  // third and the sixth. After the third, 2100 frames have been heard and the position is 2048 /
  // kTestRate, the start of the second block.
  for (int callback = 0; callback < 6; ++callback) {
    std::vector<double> out = Mix(700);
    for (int i = 0; i < 700; ++i, ++frame) {
      // Frame n of the ramp holds (n + 1) / 65536 on the left and its negative on the right.
      // Dividing by a power of two is exact, so the comparison can be exact as well.
      ASSERT_EQ(out[2 * i], (frame + 1) / 65536.0) << frame;
      ASSERT_EQ(out[2 * i + 1], -(frame + 1) / 65536.0) << frame;
    }
    // The position is that of the block being heard.
    EXPECT_EQ(track.deck->position, (frame - 1) / 2048 * 2048 / kTestRate);
    engine::RunDeckWorkerPass();
  }
}

TEST_F(DeckWorkerMixerTest, SixChannelsCarryTheMixInTheFirstTwoOnly) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(48000, 0.5, -0.25));
  track.deck->playing = true;
  engine::RunDeckWorkerPass();
  // The deck's queue is stereo whatever the output is. Taking as many values as six channels need
  // would use 768 frames and leave 1280 of the block instead of 1792.
  std::vector<double> out = Mix(256, 6);
  for (int frame = 0; frame < 256; ++frame) {
    ASSERT_EQ(out[6 * frame], 0.5);
    ASSERT_EQ(out[6 * frame + 1], -0.25);
    for (int channel = 2; channel < 6; ++channel) ASSERT_EQ(out[6 * frame + channel], 0.0);
  }
  // 256 frames of 6 channels used 256 frames of the deck.
  EXPECT_EQ(QueuedFrames(*track.deck) % 2048, 2048 - 256);
}

TEST_F(DeckWorkerMixerTest, TwoDecksSumWithTheirFaderGains) {
  FakeTrack a = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(48000, 0.5, -0.25));
  FakeTrack b = LoadFakeTrack(engine::kDeckB, testsupport::MakeConstantSignal(48000, 0.125, 0.75));
  a.deck->faderDb = -10.0;
  b.deck->faderDb = engine::kSilenceDb;
  a.deck->playing = true;
  b.deck->cueHeld = true;  // a held cue makes a deck heard as well
  engine::RunDeckWorkerPass();
  std::vector<double> out = Mix(512);
  const double gainA = engine::DbToGain(-10.0);
  const double gainB = engine::DbToGain(engine::kSilenceDb);
  for (int frame = 0; frame < 512; ++frame) {
    // Written as the mix adds up, from zero with A before B, because these doubles are compared
    // exactly.
    ASSERT_EQ(out[2 * frame], 0.0 + gainA * 0.5 + gainB * 0.125);
    ASSERT_EQ(out[2 * frame + 1], 0.0 + gainA * -0.25 + gainB * 0.75);
  }
  // The silence level is not a gain of zero: -150 dB is 10^-7.5, about 3.162e-8, so deck B still
  // adds a trace.
  EXPECT_NEAR(gainB * 0.75, 0.75 * 3.162e-8, 1e-10);
}

TEST_F(DeckWorkerMixerTest, ForwardEndStopsAtTheLength) {
  // This is four full blocks and a short one of 1808 frames, which must be heard to its last
  // frame.
  const int frames = 10000;
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(frames));
  track.deck->playing = true;
  std::vector<double> heard = PlayOut(*track.deck);
  ASSERT_EQ(heard.size(), static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) ASSERT_EQ(heard[i], (i + 1) / 65536.0);
  EXPECT_FALSE(track.deck->playing);
  // The position must end on the length, not on the start of the last block heard, frame 8192.
  EXPECT_EQ(track.deck->position, track.deck->length);
  EXPECT_TRUE(track.deck->endOfSource);
  EXPECT_EQ(track.deck->QueuedBytes(), 0);

  // Played again, it stops at once: nothing is heard.
  engine::ReleasePlayDeckA();
  // The press needs a free latch, hence the release before it. The mixer then finds an empty queue
  // at the end of the source and notices the end; the worker pass after it switches playing off.
  engine::TogglePlayDeckA();
  std::vector<double> out = Mix(512);
  for (double value : out) ASSERT_EQ(value, 0.0);
  engine::RunDeckWorkerPass();
  EXPECT_FALSE(track.deck->playing);
  EXPECT_EQ(track.deck->position, track.deck->length);
}

TEST_F(DeckWorkerMixerTest, ReverseEndStopsAtTheStartWithReverseOff) {
  const int frames = 10000;
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(frames));
  // From frame 5000, reverse plays frames 4999 down to 0, which hold 5000/65536 down to 1/65536.
  track.deck->Seek(5000 / kTestRate);
  engine::ToggleReverseDeckA();
  track.deck->playing = true;
  std::vector<double> heard = PlayOut(*track.deck);
  ASSERT_EQ(heard.size(), 5000u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(heard[i], (5000 - i) / 65536.0);
  EXPECT_FALSE(track.deck->playing);
  EXPECT_EQ(track.deck->position, 0.0);
  EXPECT_FALSE(track.source->GetReverse());
  EXPECT_FALSE(track.deck->endOfSource);
  // The worker refills from the start.
  EXPECT_GT(track.deck->QueuedBytes(), 0);
  EXPECT_EQ(Mix(1)[0], 0.0);
  track.deck->playing = true;
  // The first frame of the track comes out, so the refill ran forward and the idle mix before it
  // took nothing from the queue.
  EXPECT_EQ(Mix(1)[0], 1 / 65536.0);
}

TEST_F(DeckWorkerMixerTest, DeckStoppedAtTheEndThenReversedEndsAtTheStart) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(5000));
  track.deck->playing = true;
  PlayOut(*track.deck);
  ASSERT_TRUE(track.deck->endOfSource);
  // The end found while playing forward still stands and nothing is queued. The mixer therefore
  // notices an end at once, and the worker handles it by the direction now set: back to the start
  // with reverse off, and no backward playing.
  engine::ToggleReverseDeckA();
  track.deck->playing = true;
  Mix(512);
  engine::RunDeckWorkerPass();
  EXPECT_FALSE(track.deck->playing);
  EXPECT_EQ(track.deck->position, 0.0);
  EXPECT_FALSE(track.source->GetReverse());
}

TEST_F(DeckWorkerMixerTest, EndNoticedBeforeASeekIsDropped) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(5000));
  // Seeking past the length marks the end of the source and leaves the queue empty, so a single
  // mix is enough to notice the end.
  track.deck->Seek(track.deck->length + 1.0);
  track.deck->playing = true;
  Mix(512);  // the mixer notices the end
  EXPECT_TRUE(track.deck->endOfTrackNoticed);
  // The seek makes the notice out of date. If the worker still acted on it, it would stop the deck
  // and put it at the end of the track.
  track.deck->Seek(0.05);  // the user moves the deck first
  engine::RunDeckWorkerPass();
  EXPECT_TRUE(track.deck->playing);
  EXPECT_DOUBLE_EQ(track.deck->position, 0.05);
}

TEST_F(DeckWorkerMixerTest, SeekClampsToTheTrack) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(48000));
  engine::Deck& deck = *track.deck;
  engine::RunDeckWorkerPass();
  deck.Seek(-3.0);
  EXPECT_EQ(deck.position, 0.0);
  EXPECT_FALSE(deck.endOfSource);
  // What was queued belongs to the old position, so a seek drops it.
  EXPECT_EQ(deck.QueuedBytes(), 0);
  deck.Seek(deck.length + 1.0);
  EXPECT_EQ(deck.position, deck.length);
  EXPECT_TRUE(deck.endOfSource);
  // A seek to exactly the length does not mark the end yet; the next render finds no frames left
  // and marks it. The seek past the length above marked it by itself.
  deck.Seek(deck.length);
  EXPECT_FALSE(deck.endOfSource);
  EXPECT_FALSE(deck.RenderBlock());
  EXPECT_TRUE(deck.endOfSource);
  // Without a source nothing moves.
  engine::Deck& empty = *engine::DeckAt(engine::kDeckB);
  empty.Seek(5.0);
  EXPECT_EQ(empty.position, 0.0);
}

// A block takes 2048 frames from the source and gives 2048 / tempo: 512 at tempo 4.0, 8192 at
// 0.25.
TEST_F(DeckWorkerMixerTest, TempoSetsTheSizeOfABlock) {
  struct Case {
    double tempo;
    int64_t frames;
  } cases[] = {{4.0, 512}, {0.25, 8192}, {1.0, 2048}, {2.0, 1024}};
  for (const Case& c : cases) {
    // Ejecting first gives each case a newly loaded deck with nothing queued. The deck is idle
    // here, so the eject is not refused.
    engine::EjectDeckA();
    FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(48000));
    track.deck->tempo = c.tempo;
    ASSERT_TRUE(track.deck->RenderBlock());
    EXPECT_EQ(QueuedFrames(*track.deck), c.frames) << c.tempo;
    EXPECT_EQ(track.shifter->tempo, c.tempo);
  }
}

TEST_F(DeckWorkerMixerTest, FractionalOutputIsCarriedSoNoBacklogBuilds) {
  for (double tempo : {1.1, 1.5, 3.0, 0.3, 0.7}) {
    engine::EjectDeckA();
    FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(48000 * 10));
    track.deck->tempo = tempo;
    for (int block = 0; block < 40; ++block) {
      ASSERT_TRUE(track.deck->RenderBlock());
      track.deck->FlushQueue();  // more than the deck's pool holds
    }
    // At tempo 1.1 a block is 1861.82 frames. Cutting the fraction off each time would lose about
    // 33 frames over 40 blocks, so it is carried into the next block and the total stays within
    // one frame.
    const double expected = 40 * 2048 / tempo;
    EXPECT_LE(std::fabs(track.shifter->outputFrames - expected), 1.0) << tempo;
  }
}

// A full pool stops the rendering before the source is read, so that no
// frame is lost, and the rendering goes on once the mixer gives blocks back.
TEST_F(DeckWorkerMixerTest, FullPoolStopsTheWorkerWithoutLosingAFrame) {
  const int frames = 48000 * 3;
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(frames));
  // The pool must be smaller than the track, or the loop below would stop at the end of the source
  // instead of at a full pool.
  ASSERT_LT(track.deck->queue.BlockCount() * 2048, frames);
  while (track.deck->RenderBlock()) {
  }
  // RenderBlock returns false both for a full pool and at the end of the track; this flag tells
  // the two apart.
  EXPECT_FALSE(track.deck->endOfSource);
  const int reads = track.source->getSamplesCalls;
  EXPECT_FALSE(track.deck->RenderBlock());
  // An unchanged count shows that the refusal came before the read. Frames read with no room to
  // queue them would be missing from what is heard.
  EXPECT_EQ(track.source->getSamplesCalls, reads);

  track.deck->playing = true;
  std::vector<double> heard = PlayOut(*track.deck);
  ASSERT_EQ(heard.size(), static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) ASSERT_EQ(heard[i], (i + 1) / 65536.0) << i;
}

TEST_F(DeckWorkerMixerTest, OddSampleCountsFeedWholeFramesOnly) {
  for (int maxValues : {1, 3, 4095}) {
    engine::EjectDeckA();
    FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(48000));
    track.source->SetMaxValuesPerCall(maxValues);
    ASSERT_TRUE(track.deck->RenderBlock());
    // Half of an odd count is rounded down: 3 values feed one frame, 4095 feed 2047. One value
    // makes no whole frame, and then the shifter must not even be asked for a buffer.
    EXPECT_EQ(track.shifter->inputFrames, maxValues / 2) << maxValues;
    EXPECT_FALSE(track.shifter->putMoreThanBuffer);
    EXPECT_EQ(track.shifter->zeroFrameBufferRequests, 0);
  }
}

TEST_F(DeckWorkerMixerTest, ShifterTailIsQueuedBeforeTheEndShows) {
  const int frames = 5000;
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeRampSignal(frames), 300);
  while (track.deck->RenderBlock()) {
  }
  EXPECT_TRUE(track.deck->endOfSource);
  // The source's end makes the shifter give out what it still holds, once. The flag may go up when
  // that is queued; any earlier, the deck could stop with the last frames unheard.
  EXPECT_EQ(track.shifter->flushCalls, 1);
  // All 5000 frames are in the queue, so the tail was neither dropped nor padded.
  EXPECT_EQ(QueuedFrames(*track.deck), frames);

  track.deck->playing = true;
  std::vector<double> heard = PlayOut(*track.deck);
  ASSERT_EQ(heard.size(), static_cast<size_t>(frames));
  EXPECT_EQ(heard.back(), frames / 65536.0);
}

// The gain counts when normalize is on, and with downwardOnly it counts just when it lowers the
// level: +6 dB is ignored, while -4.5 dB gives a factor of about 0.596. An infinite or NaN gain
// leaves the sound unscaled.
TEST_F(DeckWorkerMixerTest, NormalisationScalesAsTheSwitchesSay) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    bool normalize;
    bool downwardOnly;
    double gainDb;
    double factor;
  } cases[] = {
      {false, false, -6.0, 1.0},
      {true, false, -6.0, engine::DbToGain(-6.0)},
      {true, false, 6.0, engine::DbToGain(6.0)},
      {true, true, 6.0, 1.0},
      {true, true, -4.5, std::pow(10.0, -4.5 / 20.0)},
      {true, false, inf, 1.0},
      {true, false, -inf, 1.0},
      {true, false, std::numeric_limits<double>::quiet_NaN(), 1.0},
  };
  for (const Case& c : cases) {
    // The previous case left the deck playing, and a busy deck is not ejected, so the stop has to
    // come first.
    engine::StopDeckA();
    engine::EjectDeckA();
    FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(4096, 0.25, -0.5));
    track.deck->normalize = c.normalize;
    track.deck->downwardOnly = c.downwardOnly;
    track.deck->gainDb = c.gainDb;
    track.deck->playing = true;
    engine::RunDeckWorkerPass();
    std::vector<double> out = Mix(16);
    EXPECT_NEAR(out[0], 0.25 * c.factor, 1e-12) << c.gainDb;
    EXPECT_NEAR(out[1], -0.5 * c.factor, 1e-12) << c.gainDb;
  }
}

TEST_F(DeckWorkerMixerTest, RenderCallbackWritesOnlyTheBuffer) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(48000, 0.5, 0.5));
  track.deck->playing = true;
  engine::RunDeckWorkerPass();
  HeapBuf buffer;
  buffer.Resize(10 * sizeof(double));
  // The buffer holds ten doubles, five stereo frames. The 7.0 marks the last slot, which must be
  // overwritten although the callback asks for 64 values.
  static_cast<double*>(buffer.Get())[9] = 7.0;
  // Asked for more than the buffer holds: only the buffer is written.
  EXPECT_EQ(engine::MixerRenderCallback(&buffer, 64, 2), 0);
  EXPECT_EQ(static_cast<double*>(buffer.Get())[0], 0.5);
  EXPECT_EQ(static_cast<double*>(buffer.Get())[9], 0.5);
  EXPECT_EQ(engine::MixerRenderCallback(nullptr, 64, 2), 0);
  // A count that is not whole frames leaves the odd value silent.
  std::vector<double> out(5, 3.0);
  // Five values are two stereo frames and one left over. The 3.0 put in beforehand shows that the
  // odd value is set to zero and not just skipped.
  engine::MixDecks(out.data(), 5, 2);
  EXPECT_EQ(out[3], 0.5);
  EXPECT_EQ(out[4], 0.0);
}

}  // namespace
