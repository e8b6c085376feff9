#pragma once
// The work of one output stream's audio thread: pull the mix from the host's
// render callback and hand it to the device as integer PCM.
#include <portaudio.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "pluginhost/heap_buf.h"
#include "pluginhost/render_callback.h"

// Open sizes the buffers for 16384 samples, so that ordinary periods never
// allocate; the PCM staging buffer is always half the mix buffer (a double
// takes 8 bytes, the widest device sample 4).
inline constexpr int32_t kInitialMixBufferBytes = 131072;
inline constexpr int32_t kInitialPcmBufferBytes = kInitialMixBufferBytes / 2;

static_assert(std::atomic<RenderCallback>::is_always_lock_free);
static_assert(std::atomic<uint64_t>::is_always_lock_free);
static_assert(std::atomic<pthread_t>::is_always_lock_free);

// The control thread sets the format and sizes the buffers before the stream
// opens; while it runs only the audio thread touches the buffers. The render
// callback is the one field both threads share: stored after the stream has
// started, cleared after it has stopped.
struct WaveOutRenderState {
  std::atomic<RenderCallback> renderCallback{nullptr};
  // Counts the periods the library has asked for, so that the control thread
  // can tell a stream whose device has stopped taking sound.
  std::atomic<uint64_t> periodsRequested{0};
  // The library's audio thread, stored before each period is counted, so
  // that the control thread can set its scheduling once a period has come.
  std::atomic<pthread_t> audioThread{};
  int sampleBits = 16;
  int channelCount = 2;
  HeapBuf mixBuffer{4096};
  HeapBuf pcmBuffer{4096};
};

// Sizes both buffers for the largest period the stream may ask for (in
// samples, frames x channels; at least the initial sizes), before the stream
// starts; false when memory runs out.
bool PrepareRenderBuffers(WaveOutRenderState& state, int64_t largestPeriodSamples = 0);

// The largest period, in samples, a stream of that output latency may ask
// for: its device buffer holds at least two periods beyond the latency.
int64_t LargestPeriodSamples(double outputLatencySeconds, int sampleRate, int channelCount);

// One device period of frameCount frames into output, in the state's format.
// Writes silence while no render callback is set. Called on the audio
// thread; never blocks and never allocates: a period larger than the
// buffers is rendered in parts that fit them.
void RenderPeriod(WaveOutRenderState& state, void* output, unsigned long frameCount);

// PortAudio's stream callback; userData is the stream's WaveOutRenderState.
// Always continues: the stream never ends by itself.
int WaveOutStreamCallback(const void* input, void* output, unsigned long frameCount,
                          const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                          void* userData);
