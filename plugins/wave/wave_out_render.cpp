#include "wave/wave_out_render.h"

#include <cstring>

#include "wave/pcm_convert.h"

namespace {

// Doubling a byte size must stay within HeapBuf's int32 sizes.
constexpr int64_t kLargestMixBufferBytes = INT32_MAX;

bool GrowBuffersFor(WaveOutRenderState& state, int64_t sampleCount) {
  const int64_t neededBytes = sampleCount * static_cast<int64_t>(sizeof(double));
  while (state.mixBuffer.GetSize() < neededBytes) {
    const int64_t current = state.mixBuffer.GetSize();
    const int64_t next = current > 0 ? 2 * current : kInitialMixBufferBytes;
    if (next > kLargestMixBufferBytes) return false;
    if (!state.mixBuffer.Resize(static_cast<int32_t>(next))) return false;
  }
  const int32_t pcmBytes = state.mixBuffer.GetSize() / 2;
  if (state.pcmBuffer.GetSize() < pcmBytes && !state.pcmBuffer.Resize(pcmBytes)) return false;
  return true;
}

}  // namespace

bool PrepareRenderBuffers(WaveOutRenderState& state) {
  return state.mixBuffer.Resize(kInitialMixBufferBytes) && state.pcmBuffer.Resize(kInitialPcmBufferBytes);
}

void RenderPeriod(WaveOutRenderState& state, void* output, unsigned long frameCount) {
  if (!output) return;
  const int bytesPerSample = PcmBytesPerSample(state.sampleBits);
  const int64_t sampleCount = static_cast<int64_t>(frameCount) * state.channelCount;
  // The value tested is the value called: Stop may clear the field meanwhile.
  const RenderCallback callback = state.renderCallback.load(std::memory_order_acquire);
  if (!callback || !GrowBuffersFor(state, sampleCount)) {
    // Until the host's mixer is attached the device still gets defined
    // samples, never whatever the library's buffer held.
    std::memset(output, 0, static_cast<size_t>(sampleCount) * bytesPerSample);
    return;
  }
  const int count = static_cast<int>(sampleCount);
  callback(&state.mixBuffer, count, state.channelCount);
  const int bytes = ConvertToPcm(static_cast<const double*>(state.mixBuffer.Get()), count, state.sampleBits,
                                 state.pcmBuffer.Get());
  std::memcpy(output, state.pcmBuffer.Get(), static_cast<size_t>(bytes));
}

int WaveOutStreamCallback(const void* input, void* output, unsigned long frameCount,
                          const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                          void* userData) {
  if (!userData) return paContinue;
  auto& state = *static_cast<WaveOutRenderState*>(userData);
  state.audioThread.store(pthread_self(), std::memory_order_relaxed);
  state.periodsRequested.fetch_add(1, std::memory_order_release);
  RenderPeriod(state, output, frameCount);
  return paContinue;
}
