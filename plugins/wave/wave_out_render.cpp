/*
 * Fills each device period on PortAudio's audio thread: the stream callback counts the period,
 * then RenderPeriod has the host mix doubles into one buffer, converts them to PCM in a second and
 * copies that to the device. Both buffers must be sized before the stream starts, because
 * RenderPeriod splits a long period to fit them instead of growing them.
 */
#include "wave/wave_out_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "wave/pcm_convert.h"

namespace {

// HeapBuf's sizes are int32.
constexpr int64_t kLargestMixBufferBytes = INT32_MAX / 2;

}  // namespace

bool PrepareRenderBuffers(WaveOutRenderState& state, int64_t largestPeriodSamples) {
  // The default of 0 samples yields the initial 131072 bytes; 96000 samples need 768000, and half
  // that for PCM.
  const int64_t mixBytes = std::clamp<int64_t>(largestPeriodSamples * static_cast<int64_t>(sizeof(double)),
                                               kInitialMixBufferBytes, kLargestMixBufferBytes);
  if (state.mixBuffer.GetSize() >= mixBytes && state.pcmBuffer.GetSize() >= mixBytes / 2) return true;
  return state.mixBuffer.Resize(static_cast<int32_t>(mixBytes)) &&
         state.pcmBuffer.Resize(static_cast<int32_t>(mixBytes / 2));
}

int64_t LargestPeriodSamples(double outputLatencySeconds, int sampleRate, int channelCount) {
  // The negated test also turns a NaN latency into 0.
  if (!(outputLatencySeconds > 0.0) || sampleRate <= 0 || channelCount <= 0) return 0;
  // 0.5 s at 48000 Hz with two channels gives 48000 frames, so 96000 samples; the 60 s cap keeps
  // the cast in range.
  const double frames = std::ceil(2.0 * std::min(outputLatencySeconds, 60.0) * sampleRate);
  return static_cast<int64_t>(frames) * channelCount;
}

void RenderPeriod(WaveOutRenderState& state, void* output, unsigned long frameCount) {
  if (!output) return;
  const int bytesPerSample = PcmBytesPerSample(state.sampleBits);
  const int64_t sampleCount = static_cast<int64_t>(frameCount) * state.channelCount;
  // The value tested is the value called: Stop may clear the field meanwhile.
  const RenderCallback callback = state.renderCallback.load(std::memory_order_acquire);
  // Whole frames that fit the mix buffer: 131072 bytes hold 8192 stereo frames, so a period of
  // 10000 is rendered as 8192 and then 1808.
  const int64_t partFrames =
      state.mixBuffer.GetSize() / static_cast<int64_t>(sizeof(double)) / std::max(state.channelCount, 1);
  if (!callback || partFrames <= 0) {
    // Until the host's mixer is attached the device still gets defined
    // samples, never whatever the library's buffer held.
    std::memset(output, 0, static_cast<size_t>(sampleCount) * bytesPerSample);
    return;
  }
  auto* bytesOut = static_cast<uint8_t*>(output);
  for (int64_t done = 0; done < static_cast<int64_t>(frameCount);) {
    const int64_t frames = std::min<int64_t>(partFrames, static_cast<int64_t>(frameCount) - done);
    const int count = static_cast<int>(frames * state.channelCount);
    callback(&state.mixBuffer, count, state.channelCount);
    const int bytes = ConvertToPcm(static_cast<const double*>(state.mixBuffer.Get()), count, state.sampleBits,
                                   state.pcmBuffer.Get());
    std::memcpy(bytesOut, state.pcmBuffer.Get(), static_cast<size_t>(bytes));
    bytesOut += static_cast<size_t>(count) * bytesPerSample;
    done += frames;
  }
}

int WaveOutStreamCallback(const void* input, void* output, unsigned long frameCount,
                          const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                          void* userData) {
  if (!userData) return paContinue;
  auto& state = *static_cast<WaveOutRenderState*>(userData);
  state.audioThread.store(pthread_self(), std::memory_order_relaxed);
  // The release makes the thread handle stored above visible to RaiseAudioThread, which reads the
  // count with acquire before it loads the handle.
  state.periodsRequested.fetch_add(1, std::memory_order_release);
  RenderPeriod(state, output, frameCount);
  return paContinue;
}
