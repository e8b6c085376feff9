/*
 * Calls the stream callback and RenderPeriod directly, with no device open, and checks the PCM
 * they leave in the output. RampMixer stands in for the mixer: once stored in the state's
 * renderCallback it fills the buffer it is handed with a known ramp of doubles, which is then
 * converted at the state's sampleBits. It logs its calls in the global g_log, which SetUp clears
 * before each test along with preparing the buffers.
 */
#include "wave/wave_out_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wave/pcm_convert.h"

namespace {

// calls adds up over a test, while the other fields keep only what the latest call was given.
struct CallbackLog {
  int calls = 0;
  int sampleCount = 0;
  int channelCount = 0;
  int bufferBytes = 0;
};
CallbackLog g_log;

// Writes sample i as (i % 32768) / 32768: converted to 16 bits, i % 32768.
int RampMixer(HeapBuf* buffer, int sampleCount, int channelCount) {
  ++g_log.calls;
  g_log.sampleCount = sampleCount;
  g_log.channelCount = channelCount;
  g_log.bufferBytes = buffer->GetSize();
  double* out = static_cast<double*>(buffer->Get());
  // The ramp starts again at 0 on every call, so a period rendered in parts shows where each part
  // begins.
  for (int i = 0; i < sampleCount; ++i) out[i] = (i % 32768) / 32768.0;
  return 0;
}

class WaveRenderPeriod : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = CallbackLog();
    ASSERT_TRUE(PrepareRenderBuffers(state_));
  }
  WaveOutRenderState state_;
};

TEST_F(WaveRenderPeriod, WritesSilenceUntilTheMixerIsSet) {
  for (int bits : {16, 24, 32}) {
    state_.sampleBits = bits;
    // 256 frames of 2 channels: 1024 bytes at 16 bits, 2048 at 32. The 16 bytes after them catch a
    // write past the end.
    const int bytes = 256 * 2 * PcmBytesPerSample(bits);
    std::vector<unsigned char> out(bytes + 16, 0xAB);
    WaveOutStreamCallback(nullptr, out.data(), 256, nullptr, 0, &state_);
    for (int i = 0; i < bytes; ++i) ASSERT_EQ(out[i], 0) << bits << " bits, byte " << i;
    for (size_t i = bytes; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB) << "wrote past the period";
  }
  EXPECT_EQ(g_log.calls, 0);
}

TEST_F(WaveRenderPeriod, MixesAndConvertsOnePeriod) {
  state_.sampleBits = 24;
  state_.renderCallback.store(&RampMixer);
  std::vector<unsigned char> out(512 * 2 * 3);
  EXPECT_EQ(WaveOutStreamCallback(nullptr, out.data(), 512, nullptr, 0, &state_), paContinue);
  EXPECT_EQ(g_log.calls, 1);
  EXPECT_EQ(g_log.sampleCount, 1024);
  EXPECT_EQ(g_log.channelCount, 2);
  for (int i = 0; i < 1024; ++i) {
    const int32_t value = out[3 * i] | (out[3 * i + 1] << 8) | (out[3 * i + 2] << 16);
    // The ramp is never negative, so the three bytes need no sign extension. i / 32768 scaled by
    // 8388608 is i * 256.
    ASSERT_EQ(value, i * 256) << i;
  }
}

TEST_F(WaveRenderPeriod, PeriodLargerThanTheBuffersIsRenderedInPartsWithoutGrowingThem) {
  EXPECT_EQ(state_.mixBuffer.GetSize(), kInitialMixBufferBytes);
  EXPECT_EQ(state_.pcmBuffer.GetSize(), kInitialPcmBufferBytes);
  // Kept to show that the buffer is not reallocated; an allocation in an audio callback can block
  // and make the sound drop out.
  const void* mixData = state_.mixBuffer.data;
  state_.renderCallback.store(&RampMixer);
  // 10000 frames of 2 channels: 20000 samples, more than the 16384 the
  // buffers hold: a part of 8192 frames, then one of 1808.
  std::vector<int16_t> out(20000 + 8, 0x5555);
  RenderPeriod(state_, out.data(), 10000);
  EXPECT_EQ(g_log.calls, 2);
  // The log holds the second part: 20000 - 16384 = 3616 samples, or 1808 frames.
  EXPECT_EQ(g_log.sampleCount, 3616);
  for (int i = 0; i < 16384; ++i) ASSERT_EQ(out[i], i) << i;
  for (int i = 16384; i < 20000; ++i) ASSERT_EQ(out[i], i - 16384) << i;
  EXPECT_EQ(out[20000], 0x5555);

  // Eight channels: parts of 2048 frames, whole frames each.
  g_log = CallbackLog();
  state_.channelCount = 8;
  std::vector<int16_t> wide(80000);
  RenderPeriod(state_, wide.data(), 10000);
  EXPECT_EQ(g_log.calls, 5);
  EXPECT_EQ(g_log.channelCount, 8);
  // Four full parts cover 65536 samples, so the last sample is number 14463 of the fifth.
  EXPECT_EQ(wide[79999], (79999 - 4 * 16384) % 32768);

  EXPECT_EQ(state_.mixBuffer.data, mixData);
  EXPECT_EQ(state_.mixBuffer.GetSize(), kInitialMixBufferBytes);
  EXPECT_EQ(state_.pcmBuffer.GetSize(), kInitialPcmBufferBytes);
}

TEST_F(WaveRenderPeriod, BuffersSizedForTheLargestPeriodTakeItInOnePart) {
  // A stream with 100 ms of output latency at 48 kHz may ask for up to
  // 200 ms at once.
  EXPECT_EQ(LargestPeriodSamples(0.1, 48000, 2), 19200);
  EXPECT_EQ(LargestPeriodSamples(0.0, 48000, 2), 0);
  // 0.1 s at 48000 Hz is 4800 frames, doubled to 9600, times 2 channels. This second call enlarges
  // the buffers SetUp made.
  ASSERT_TRUE(PrepareRenderBuffers(state_, LargestPeriodSamples(0.1, 48000, 2)));
  EXPECT_EQ(state_.mixBuffer.GetSize(), 19200 * 8);
  EXPECT_EQ(state_.pcmBuffer.GetSize(), 19200 * 4);
  state_.renderCallback.store(&RampMixer);
  std::vector<int16_t> out(19200);
  RenderPeriod(state_, out.data(), 9600);
  EXPECT_EQ(g_log.calls, 1);
  // In one part the ramp runs on to 19199; split at 16384 it would end at 2815.
  EXPECT_EQ(out[19199], 19199 % 32768);
  // Never below the initial sizes.
  WaveOutRenderState small;
  ASSERT_TRUE(PrepareRenderBuffers(small, 100));
  EXPECT_EQ(small.mixBuffer.GetSize(), kInitialMixBufferBytes);
}

TEST_F(WaveRenderPeriod, NoUserDataOrOutputTouchesNothing) {
  state_.renderCallback.store(&RampMixer);
  int16_t out[4] = {7, 7, 7, 7};
  // Without a state or an output there is nothing to render, yet the stream is told to go on.
  EXPECT_EQ(WaveOutStreamCallback(nullptr, out, 2, nullptr, 0, nullptr), paContinue);
  EXPECT_EQ(WaveOutStreamCallback(nullptr, nullptr, 2, nullptr, 0, &state_), paContinue);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(g_log.calls, 0);
}

}  // namespace
