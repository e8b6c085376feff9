#include "wave/wave_out_streamer.h"

#include <cstdio>
#include <new>

#include "wave/alsa_host_api.h"
#include "wave/wave_module.h"
#include "wave/wave_settings.h"

namespace {

PaSampleFormat SampleFormatFor(int bits) {
  switch (bits) {
    case 24:
      return paInt24;  // packed, 3 bytes a sample
    case 32:
      return paInt32;
    default:
      return paInt16;
  }
}

}  // namespace

WaveOutStreamer::~WaveOutStreamer() {
  if (stream_ || holdsLibrary_) Close();
}

bool WaveOutStreamer::Open() {
  lastError_ = Pa_Initialize();
  if (lastError_ != paNoError) return false;
  holdsLibrary_ = true;
  try {
    return OpenStream();
  } catch (const std::bad_alloc&) {
    return FailOpen(paInsufficientMemory);
  }
}

bool WaveOutStreamer::OpenStream() {
  settings_ = std::make_unique<IniFile>(WaveSettingsFilePath());
  const WaveStreamSettings stored = ReadWaveStreamSettings(*settings_, AlsaDefaultOutputDevice());
  render_.sampleBits = stored.sampleBits;
  render_.channelCount = stored.channelCount;
  sampleRate_.store(stored.sampleRate, std::memory_order_release);
  device_ = stored.device;

  // A stale index (the device is gone, or the list changed) must not reach
  // the latency lookup or the library.
  const PaDeviceInfo* device = AlsaDeviceInfo(device_);
  if (!device) return FailOpen(paInvalidDevice);

  PaStreamParameters output = {};
  output.device = device_;
  output.channelCount = render_.channelCount;
  output.sampleFormat = SampleFormatFor(render_.sampleBits);
  output.suggestedLatency = device->defaultLowOutputLatency;
  output.hostApiSpecificStreamInfo = nullptr;

  if (!PrepareRenderBuffers(render_)) return FailOpen(paInsufficientMemory);

  PaStream* stream = nullptr;
  const int result =
      Pa_OpenStream(&stream, nullptr, &output, static_cast<double>(stored.sampleRate),
                    paFramesPerBufferUnspecified, paDitherOff, WaveOutStreamCallback, &render_);
  if (result != paNoError) return FailOpen(result);
  stream_ = stream;
  lastError_ = paNoError;
  return true;
}

bool WaveOutStreamer::FailOpen(int error) {
  lastError_ = error;
  char line[256];
  std::snprintf(line, sizeof line, "cannot open stream | %s\n", Pa_GetErrorText(error));
  DebugPrint(line);
  return false;
}

void WaveOutStreamer::Close() {
  lastError_ = Pa_CloseStream(stream_);
  stream_ = nullptr;
  // A closed stream calls nobody any more.
  running_ = false;
  render_.renderCallback.store(nullptr, std::memory_order_release);
  if (holdsLibrary_) {
    lastError_ = Pa_Terminate();
    holdsLibrary_ = false;
  } else {
    lastError_ = paNotInitialized;
  }
  settings_.reset();
}

int WaveOutStreamer::Start(RenderCallback callback) {
  lastError_ = Pa_StartStream(stream_);
  if (lastError_ == paNoError) {
    render_.renderCallback.store(callback, std::memory_order_release);
    running_ = true;
  }
  return lastError_;
}

void WaveOutStreamer::Stop() {
  lastError_ = Pa_StopStream(stream_);
  if (lastError_ == paNoError) {
    render_.renderCallback.store(nullptr, std::memory_order_release);
    running_ = false;
  }
}
