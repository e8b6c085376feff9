/*
 * Drives the SoundTouch shifter directly and checks the frame counts, pitch, settings and engine
 * state that result. Input goes in through the shifter's own buffer: GetInputBuffer, fill, then
 * PutSamples. Output comes from two places, frames that Flush has set aside and frames ready in
 * the engine, and ReceiveSamples hands out the flushed ones first. Many checks rest on pending(),
 * the count of output frames still owed, which grows by input frames divided by tempo and returns
 * to zero on Flush or Reset. The helpers work in interleaved samples and take the channel count
 * from the shifter.
 */
#include "soundtouch_pitch_shift.h"

#include <SoundTouch.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// Sine and ZeroCrossingHz both use this rate, so a measured frequency is right only if signal and
// measurement share it.
constexpr double kRate = 44100.0;
constexpr int kHostBlockFrames = 2048;

// Samples are interleaved, and each channel of a frame gets the same value, so measuring channel 0
// is enough.
std::vector<double> Sine(int frames, int channels, double hz) {
  std::vector<double> samples(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    const double value = 0.5 * std::sin(2.0 * M_PI * hz * i / kRate);
    for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = value;
  }
  return samples;
}

// Writes frames of signal (from the given frame on) through the shifter's own
// input buffer, as the host does.
void Put(SoundTouchPitchShift& shifter, const std::vector<double>& signal, int firstFrame, int frames) {
  // The channel count is read at the time of the call, so the signal must have been made with the
  // same count; otherwise the offset and the copy size below do not match it.
  const int channels = shifter.channels();
  double* input = shifter.GetInputBuffer(frames);
  ASSERT_NE(input, nullptr);
  std::memcpy(input, signal.data() + static_cast<size_t>(firstFrame) * channels,
              static_cast<size_t>(frames) * channels * sizeof(double));
  shifter.PutSamples(frames);
}

std::vector<double> ReceiveAll(SoundTouchPitchShift& shifter) {
  std::vector<double> out;
  std::vector<double> chunk(4096 * static_cast<size_t>(shifter.channels()));
  // A short read does not end the loop, only a count of zero or less does. The chunk is sized for
  // the current channel count, which must not change while draining.
  for (int got; (got = shifter.ReceiveSamples(4096, chunk.data())) > 0;)
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(got) * shifter.channels());
  return out;
}

// Drives the shifter the way the deck worker does (blocks of 2048 frames, as
// many frames asked for as the tempo promises), then flushes and drains it.
std::vector<double> Process(SoundTouchPitchShift& shifter, const std::vector<double>& signal) {
  const int channels = shifter.channels();
  const int frames = static_cast<int>(signal.size()) / channels;
  std::vector<double> out;
  std::vector<double> block;
  for (int first = 0; first < frames; first += kHostBlockFrames) {
    const int blockFrames = std::min(kHostBlockFrames, frames - first);
    Put(shifter, signal, first, blockFrames);
    // The cast drops the fraction: at tempo 1.5 a block of 2048 frames asks for 1365, not 1365.33.
    // What is left over builds up in the shifter and comes out after the flush.
    const int expected = static_cast<int>(blockFrames * (1.0 / shifter.tempo()));
    block.resize(static_cast<size_t>(expected) * channels);
    const int got = shifter.ReceiveSamples(expected, block.data());
    out.insert(out.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got) * channels);
  }
  shifter.Flush();
  std::vector<double> rest = ReceiveAll(shifter);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Frequency of channel 0 from its upward zero crossings, over the middle half
// (clear of the engine's start-up and of the flushed tail).
double ZeroCrossingHz(const std::vector<double>& samples, int channels) {
  const size_t frames = samples.size() / channels;
  const size_t begin = frames / 4;
  const size_t end = frames * 3 / 4;
  int crossings = 0;
  // Testing below zero on one side and zero or above on the other counts a crossing once, even
  // when a sample is exactly 0.0.
  for (size_t i = begin + 1; i < end; ++i)
    if (samples[(i - 1) * channels] < 0.0 && samples[i * channels] >= 0.0) ++crossings;
  // The loop looks at end - begin - 1 neighbouring pairs, each one sample period long, so that is
  // the time the crossings are divided by.
  return crossings / ((end - begin - 1) / kRate);
}

TEST(SoundTouchPitchShift, StartsAt44100StereoUnityWithAnEngine) {
  SoundTouchPitchShift shifter;
  EXPECT_NE(shifter.engine(), nullptr);
  EXPECT_EQ(shifter.rate(), 44100.0);
  EXPECT_EQ(shifter.channels(), 2);
  EXPECT_EQ(shifter.pitch(), 1.0);
  EXPECT_EQ(shifter.tempo(), 1.0);
  EXPECT_EQ(shifter.quality(), 0);
  EXPECT_TRUE(shifter.HasNoInput());
  EXPECT_EQ(shifter.GetReservedValue(), 0);
}

// The two lower limits differ: pitch stops at 1/32, tempo goes down to 0.001. Both stop at 32, and
// an infinite pitch is clamped like any other large value.
TEST(SoundTouchPitchShift, ClampsPitchAndTempo) {
  struct Case {
    bool isPitch;
    double given;
    double kept;
  } cases[] = {
      {true, 64.0, 32.0},       {true, 0.01, 1.0 / 32.0},
      {true, -1.0, 1.0 / 32.0}, {true, std::numeric_limits<double>::infinity(), 32.0},
      {false, 0.0, 0.001},      {false, 100.0, 32.0},
      {false, -3.0, 0.001},     {false, 1.5, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.isPitch ? "pitch " : "tempo ") << c.given);
    SoundTouchPitchShift shifter;
    if (c.isPitch) {
      shifter.SetPitch(c.given);
      EXPECT_DOUBLE_EQ(shifter.pitch(), c.kept);
    } else {
      shifter.SetTempo(c.given);
      EXPECT_DOUBLE_EQ(shifter.tempo(), c.kept);
    }
  }
}

TEST(SoundTouchPitchShift, IgnoresChangesBelowTheThresholdsAndValuesTheEngineRefuses) {
  SoundTouchPitchShift shifter;
  // The engine's nominal output sequence follows its sample rate.
  const int at44100 = shifter.engine()->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE);

  // These differ from the current values by 0.00000005 and 0.05 Hz, too little to count as a
  // change, so the stored values must stay exactly as they were.
  shifter.SetPitch(1.00000005);
  shifter.SetTempo(0.99999995);
  shifter.SetSampleRate(44100.05);
  EXPECT_EQ(shifter.pitch(), 1.0);
  EXPECT_EQ(shifter.tempo(), 1.0);
  EXPECT_EQ(shifter.rate(), 44100.0);

  // The value 192001 lies just above the 192000 that is accepted further down. The engine's
  // setting is read as well as rate(), so a refused value that still reached the engine would be
  // noticed.
  for (double refused : {0.0, 0.4, -44100.0, 192001.0, 1e12, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(refused);
    EXPECT_NO_THROW(shifter.SetSampleRate(refused));
    EXPECT_EQ(shifter.rate(), 44100.0);
    EXPECT_EQ(shifter.engine()->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE), at44100);
  }
  for (int refused : {0, -1, 17, 1000}) {
    SCOPED_TRACE(refused);
    EXPECT_NO_THROW(shifter.SetChannels(refused));
    EXPECT_EQ(shifter.channels(), 2);
  }

  shifter.SetSampleRate(48000.0);
  EXPECT_EQ(shifter.rate(), 48000.0);
  // This shows that the setting does react to the rate, without which the equality checks in the
  // loop above would prove nothing.
  EXPECT_NE(shifter.engine()->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE), at44100);
  shifter.SetSampleRate(192000.0);
  EXPECT_EQ(shifter.rate(), 192000.0);

  // Still a working shifter after all that.
  shifter.SetSampleRate(kRate);
  std::vector<double> out = Process(shifter, Sine(20000, 2, 440.0));
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 20000.0, 200.0);
}

// At tempo 1.5, 1000 frames in make 666.67 owed, and the flush rounds that up to 667. At tempo 2
// it is 500 and at tempo 0.5 it is 2000, with nothing to round.
TEST(SoundTouchPitchShift, FlushDeliversExactlyThePendingFramesFirst) {
  struct Case {
    double tempo;
    double pending;
    int flushed;
  } cases[] = {{2.0, 500.0, 500}, {1.5, 1000.0 / 1.5, 667}, {0.5, 2000.0, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tempo);
    SoundTouchPitchShift shifter;
    shifter.SetTempo(c.tempo);
    std::vector<double> signal = Sine(1000, 2, 440.0);
    Put(shifter, signal, 0, 1000);
    EXPECT_NEAR(shifter.pending(), c.pending, 1e-9);

    shifter.Flush();
    EXPECT_EQ(shifter.pending(), 0.0);
    // The engine is already empty here, so the frames received below can only come from what the
    // flush set aside.
    EXPECT_EQ(shifter.engine()->numSamples(), 0u);
    std::vector<double> out(2 * 4096);
    EXPECT_EQ(shifter.ReceiveSamples(4096, out.data()), c.flushed);
    EXPECT_EQ(shifter.ReceiveSamples(4096, out.data()), 0);
  }
}

TEST(SoundTouchPitchShift, FlushedFramesComeOutWholeAcrossCallsAndFlushes) {
  // Taken in pieces, before and after the unread rest moves to the front, with
  // a second flush appended behind what is still unread.
  for (int firstTake : {100, 300, 500}) {
    SCOPED_TRACE(firstTake);
    SoundTouchPitchShift shifter;
    shifter.SetTempo(2.0);
    const std::vector<double> signal = Sine(2000, 2, 440.0);
    Put(shifter, signal, 0, 1000);
    shifter.Flush();
    std::vector<double> out(2 * 500);
    // Taking 500 empties the store before the second flush; 100 and 300 leave 400 and 200 frames
    // that the second flush must append to.
    ASSERT_EQ(shifter.ReceiveSamples(firstTake, out.data()), firstTake);
    Put(shifter, signal, 1000, 1000);
    shifter.Flush();
    int rest = 0;
    // Pieces of 37 divide none of the totals, so the last read is a short one. With a first take
    // of 100, 900 frames remain: 24 full pieces and one of 12.
    for (int got; (got = shifter.ReceiveSamples(37, out.data())) > 0;) rest += got;
    EXPECT_EQ(rest, 500 - firstTake + 500);
  }
}

TEST(SoundTouchPitchShift, ReceiveSamplesRefusesNonPositiveCountsAndNullBuffers) {
  SoundTouchPitchShift shifter;
  shifter.SetTempo(2.0);
  std::vector<double> signal = Sine(1000, 2, 440.0);
  Put(shifter, signal, 0, 1000);
  shifter.Flush();
  // The buffer starts at 7.0, a value the sine never reaches, so a refused call that wrote to it
  // would show.
  std::vector<double> out(2 * 1000, 7.0);
  EXPECT_EQ(shifter.ReceiveSamples(0, out.data()), 0);
  EXPECT_EQ(shifter.ReceiveSamples(-5, out.data()), 0);
  EXPECT_EQ(shifter.ReceiveSamples(10, nullptr), 0);
  EXPECT_EQ(out[0], 7.0);
  // Nothing was taken by the refused calls.
  EXPECT_EQ(shifter.ReceiveSamples(1000, out.data()), 500);
}

TEST(SoundTouchPitchShift, PutSamplesTakesNoMoreThanTheInputBufferHolds) {
  SoundTouchPitchShift shifter;
  double* input = shifter.GetInputBuffer(100);
  ASSERT_NE(input, nullptr);
  for (int i = 0; i < 200; ++i) input[i] = 0.25;
  // The caller claims 5000 frames after asking for room for 100. At tempo 1 pending() must then
  // grow by 100, and zero or negative counts must leave it alone.
  shifter.PutSamples(5000);
  EXPECT_DOUBLE_EQ(shifter.pending(), 100.0);
  shifter.PutSamples(0);
  shifter.PutSamples(-3);
  EXPECT_DOUBLE_EQ(shifter.pending(), 100.0);
}

TEST(SoundTouchPitchShift, GetInputBufferOfNoFramesIsNullButCountsAsInput) {
  SoundTouchPitchShift shifter;
  EXPECT_EQ(shifter.GetInputBuffer(0), nullptr);
  EXPECT_FALSE(shifter.HasNoInput());
  // Two channels of this many frames overflow an int, so the size cannot be worked out in int
  // arithmetic. The result has to be null, not a buffer that is too small.
  EXPECT_EQ(shifter.GetInputBuffer(std::numeric_limits<int>::max()), nullptr);
}

TEST(SoundTouchPitchShift, TimeStretchKeepsThePitchAndPitchShiftKeepsTheLength) {
  struct Case {
    double pitch;
    double tempo;
    double expectedHz;
    double framesRatio;
  } cases[] = {
      {1.0, 1.5, 440.0, 1.0 / 1.5}, {2.0, 1.0, 880.0, 1.0}, {1.0, 0.5, 440.0, 2.0}, {0.5, 1.0, 220.0, 1.0}};
  // Two seconds of signal, 88200 frames, keep the start-up and the flushed tail small beside the
  // tolerances. At tempo 1.5 the expected 58800 frames may be off by 588, and 440 Hz by 8.8 Hz.
  const int inputFrames = 2 * static_cast<int>(kRate);
  const std::vector<double> signal = Sine(inputFrames, 2, 440.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " tempo " << c.tempo);
    SoundTouchPitchShift shifter;
    shifter.SetSampleRate(kRate);
    shifter.SetChannels(2);
    shifter.SetPitch(c.pitch);
    shifter.SetTempo(c.tempo);
    std::vector<double> out = Process(shifter, signal);
    const double frames = static_cast<double>(out.size() / 2);
    EXPECT_NEAR(frames, inputFrames * c.framesRatio, inputFrames * c.framesRatio * 0.01);
    EXPECT_NEAR(ZeroCrossingHz(out, 2), c.expectedHz, c.expectedHz * 0.02);
  }
}

TEST(SoundTouchPitchShift, GivesLessThanItTakesWhileFillingThenKeepsUp) {
  SoundTouchPitchShift shifter;
  const std::vector<double> signal = Sine(40 * kHostBlockFrames, 2, 440.0);
  std::vector<double> out(2 * kHostBlockFrames);
  std::vector<int> given;
  for (int block = 0; block < 40; ++block) {
    Put(shifter, signal, block * kHostBlockFrames, kHostBlockFrames);
    given.push_back(shifter.ReceiveSamples(kHostBlockFrames, out.data()));
  }
  // The engine must collect input before it can give any output, so the first block comes back
  // short.
  EXPECT_LT(given[0], kHostBlockFrames);
  int lastTwenty = 0;
  for (int block = 20; block < 40; ++block) lastTwenty += given[block];
  // By block 20 the filling is over: twenty blocks make 40960 frames, and the sum may be off by
  // one block, since single calls can give uneven amounts.
  EXPECT_NEAR(lastTwenty, 20 * kHostBlockFrames, kHostBlockFrames);
}

// Modes outside 0 to 2 fall back to mode 0, as the rows for 5 and -1 show: they expect the same
// engine values as the first row.
TEST(SoundTouchPitchShift, QualityModesSetTheEngine) {
  struct Case {
    int given;
    int kept;
    int antiAlias, antiAliasLength, quickSeek, sequenceMs, seekWindowMs, overlapMs;
  } cases[] = {
      {0, 0, 1, 32, 0, 82, 14, 12}, {1, 1, 1, 128, 0, 41, 28, 12}, {2, 2, 0, 32, 1, 164, 7, 6},
      {5, 0, 1, 32, 0, 82, 14, 12}, {-1, 0, 1, 32, 0, 82, 14, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    SoundTouchPitchShift shifter;
    shifter.SetQuality(2);  // start away from the default, so every mode has to set every value
    shifter.SetQuality(c.given);
    EXPECT_EQ(shifter.quality(), c.kept);
    soundtouch::SoundTouch* engine = shifter.engine();
    EXPECT_EQ(engine->getSetting(SETTING_USE_AA_FILTER), c.antiAlias);
    EXPECT_EQ(engine->getSetting(SETTING_AA_FILTER_LENGTH), c.antiAliasLength);
    EXPECT_EQ(engine->getSetting(SETTING_USE_QUICKSEEK), c.quickSeek);
    EXPECT_EQ(engine->getSetting(SETTING_SEQUENCE_MS), c.sequenceMs);
    EXPECT_EQ(engine->getSetting(SETTING_SEEKWINDOW_MS), c.seekWindowMs);
    EXPECT_EQ(engine->getSetting(SETTING_OVERLAP_MS), c.overlapMs);
  }
  // A fresh shifter already runs in mode 0.
  SoundTouchPitchShift fresh;
  EXPECT_EQ(fresh.engine()->getSetting(SETTING_SEQUENCE_MS), 82);
  EXPECT_EQ(fresh.engine()->getSetting(SETTING_AA_FILTER_LENGTH), 32);
}

// A stereo shifter with 500 flushed frames waiting and more input in the
// engine, enough for it to have output ready.
void PrepareFlushedAndFilled(SoundTouchPitchShift& shifter) {
  // Tempo 2 makes the numbers simple: the first 1000 frames flush to 500, and the 20000 after them
  // leave 10000 pending. Channels must be set before this helper is called, because the signal is
  // built for the current count.
  shifter.SetTempo(2.0);
  const std::vector<double> signal = Sine(21000, shifter.channels(), 440.0);
  Put(shifter, signal, 0, 1000);
  shifter.Flush();
  Put(shifter, signal, 1000, 20000);
}

TEST(SoundTouchPitchShift, ANewChannelCountEmptiesTheEngineButKeepsPendingAndFlushedFrames) {
  SoundTouchPitchShift shifter;
  PrepareFlushedAndFilled(shifter);
  ASSERT_GT(shifter.engine()->numSamples(), 0u);
  const double pending = shifter.pending();

  shifter.SetChannels(1);
  EXPECT_TRUE(shifter.HasNoInput());
  EXPECT_EQ(shifter.engine()->numSamples(), 0u);
  EXPECT_EQ(shifter.pending(), pending);
  // The 500 stereo frames still waiting are 1000 values, handed out as they are.
  std::vector<double> out(100000);
  EXPECT_EQ(shifter.ReceiveSamples(100000, out.data()), 1000);
  shifter.Flush();
  // The engine was emptied, yet the flush still has to deliver the full count owed. The small
  // subtraction keeps a rounding error such as 10000.00000001 from turning into one frame more.
  EXPECT_EQ(shifter.ReceiveSamples(100000, out.data()), static_cast<int>(std::ceil(pending - 1e-7)));
}

TEST(SoundTouchPitchShift, TheSameChannelCountKeepsEverything) {
  SoundTouchPitchShift shifter;
  PrepareFlushedAndFilled(shifter);
  const unsigned ready = shifter.engine()->numSamples();
  ASSERT_GT(ready, 0u);

  shifter.SetChannels(2);
  EXPECT_FALSE(shifter.HasNoInput());
  EXPECT_EQ(shifter.engine()->numSamples(), ready);
  std::vector<double> out(2 * 100000);
  // One call takes from both places: the 500 flushed frames and whatever the engine had ready.
  EXPECT_EQ(shifter.ReceiveSamples(100000, out.data()), 500 + static_cast<int>(ready));
}

TEST(SoundTouchPitchShift, ResetDropsEverythingAndKeepsTheSettings) {
  SoundTouchPitchShift shifter;
  shifter.SetSampleRate(48000.0);
  shifter.SetChannels(1);
  shifter.SetPitch(1.25);
  shifter.SetQuality(1);
  // The helper sets the tempo to 2, which is why that value is expected after the reset. The other
  // settings have to be made first, the channel count above all.
  PrepareFlushedAndFilled(shifter);

  shifter.Reset();
  EXPECT_TRUE(shifter.HasNoInput());
  EXPECT_EQ(shifter.pending(), 0.0);
  std::vector<double> out(100000);
  EXPECT_EQ(shifter.ReceiveSamples(100000, out.data()), 0);
  EXPECT_EQ(shifter.rate(), 48000.0);
  EXPECT_EQ(shifter.channels(), 1);
  EXPECT_EQ(shifter.pitch(), 1.25);
  EXPECT_EQ(shifter.tempo(), 2.0);
  EXPECT_EQ(shifter.quality(), 1);
  // The engine is asked directly, because the shifter's own fields could be right while the engine
  // runs on defaults. A length of 128 belongs to mode 1; mode 0 would show 32.
  EXPECT_EQ(shifter.engine()->numChannels(), 1u);
  EXPECT_EQ(shifter.engine()->getSetting(SETTING_AA_FILTER_LENGTH), 128);
}

// It fails the way an exhausted heap does, so the constructor has to catch the exception and leave
// the shifter without an engine.
soundtouch::SoundTouch* EngineThatCannotBeMade() { throw std::bad_alloc(); }

TEST(SoundTouchPitchShift, WithoutAnEngineEverySlotDoesNothing) {
  SoundTouchPitchShift shifter(&EngineThatCannotBeMade);
  EXPECT_EQ(shifter.engine(), nullptr);
  shifter.SetSampleRate(48000.0);
  shifter.SetChannels(1);
  shifter.SetPitch(2.0);
  shifter.SetTempo(2.0);
  shifter.SetQuality(1);
  shifter.Reserved();
  EXPECT_EQ(shifter.GetInputBuffer(100), nullptr);
  shifter.PutSamples(100);
  shifter.Flush();
  double out[16] = {};
  EXPECT_EQ(shifter.ReceiveSamples(8, out), 0);
  // With an engine, even a request for zero frames counts as input; without one, the request for
  // 100 above must not.
  EXPECT_TRUE(shifter.HasNoInput());
  EXPECT_EQ(shifter.GetReservedValue(), 0);
  shifter.Reset();
  EXPECT_EQ(shifter.engine(), nullptr);
}

TEST(SoundTouchPitchShift, FactoryMakesAWorkingShifter) {
  PitchShift* shifter = CreateSoundTouchPitchShift();
  ASSERT_NE(shifter, nullptr);
  shifter->SetTempo(2.0);
  double* input = shifter->GetInputBuffer(1000);
  ASSERT_NE(input, nullptr);
  for (int i = 0; i < 2000; ++i) input[i] = 0.1;
  shifter->PutSamples(1000);
  shifter->Flush();
  std::vector<double> out(2 * 1000);
  EXPECT_EQ(shifter->ReceiveSamples(1000, out.data()), 500);
  // The caller owns what the factory returns and deletes it through the PitchShift base.
  delete shifter;
}

}  // namespace
