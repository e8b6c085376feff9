#include "wave/wave_out_streamer.h"

#include <pa_linux_alsa.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <thread>

#include "platform/connection_watch.h"
#include "platform/thread_priority.h"
#include "wave/alsa_host_api.h"
#include "wave/portaudio_access.h"
#include "wave/wave_module.h"
#include "wave/wave_out_open.h"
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

// How long Stop waits for a period to show the device still plays.
constexpr auto kPeriodWaitLimit = std::chrono::milliseconds(250);
constexpr auto kPeriodWaitStep = std::chrono::milliseconds(2);

std::vector<platform::ConnectedSocket> ServerSocketsOpenedSince(
    const std::vector<platform::ConnectedSocket>& before) {
  return SoundServerConnections(platform::SocketsOpenedSince(before, platform::ConnectedSockets()));
}

std::chrono::steady_clock::duration AtLeast(std::chrono::steady_clock::duration floor, double seconds) {
  return std::max(floor, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(seconds)));
}

}  // namespace

WaveOutStreamer::~WaveOutStreamer() {
  if (stream_ || holdsLibrary_) Close();
}

bool WaveOutStreamer::Open() {
  // The stream of an earlier run that stopped by itself may still be closing
  // on a server that does not answer; opening now would queue behind it.
  if (!WaitForBackgroundCloses(kBackgroundCloseWaitLimit)) return FailOpen(paTimedOut);
  std::lock_guard<std::mutex> hold(PortAudioLock());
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
  output.hostApiSpecificStreamInfo = nullptr;

  if (!PrepareRenderBuffers(render_)) return FailOpen(paInsufficientMemory);

  PaStream* stream = nullptr;
  const auto openAt = [&](double latency) {
    output.suggestedLatency = latency;
    return Pa_OpenStream(&stream, nullptr, &output, static_cast<double>(stored.sampleRate),
                         paFramesPerBufferUnspecified, paDitherOff, WaveOutStreamCallback, &render_);
  };
  // A sound server's plug-in connects to its server as the device opens:
  // that is how a server's device is told from the machine's own (and which
  // server it is), and later whether the server is still there. Only a
  // connection to a sound server's address counts: another thread may
  // connect to a bus or a display meanwhile.
  const std::vector<platform::ConnectedSocket> socketsBefore = platform::ConnectedSockets();
  int result = OpenAtFallbackLatencies(*device, OutputDeviceKind::kDevice, openAt);
  if (result != paNoError) return FailOpen(result);
  serverSockets_ = ServerSocketsOpenedSince(socketsBefore);
  std::vector<std::string> servers;
  for (const platform::ConnectedSocket& socket : serverSockets_) servers.push_back(socket.server);
  if (OutputDeviceKindFor(servers) == OutputDeviceKind::kSoundServer &&
      output.suggestedLatency < std::max(device->defaultHighOutputLatency, kSoundServerLatency)) {
    Pa_CloseStream(stream);
    stream = nullptr;
    result = OpenAtFallbackLatencies(*device, OutputDeviceKind::kSoundServer, openAt);
    if (result != paNoError) {
      serverSockets_.clear();
      return FailOpen(result);
    }
    serverSockets_ = ServerSocketsOpenedSince(socketsBefore);
  }
  stream_ = stream;
  const PaStreamInfo* info = Pa_GetStreamInfo(stream);
  outputLatencySeconds_ = info ? info->outputLatency : 0.0;
  // Sized now, so that the audio thread never allocates.
  PrepareRenderBuffers(render_,
                       LargestPeriodSamples(outputLatencySeconds_, stored.sampleRate, render_.channelCount));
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
  // A stream that stopped by itself was handed over with its library
  // reference, and may still be closing under the lock on a server that does
  // not answer: there is nothing left to wait for.
  lastError_ = paNotInitialized;
  if (stream_ || holdsLibrary_) {
    std::lock_guard<std::mutex> hold(PortAudioLock());
    if (stream_) Pa_CloseStream(stream_);
    if (holdsLibrary_) lastError_ = Pa_Terminate();
  }
  stream_ = nullptr;
  holdsLibrary_ = false;
  serverSockets_.clear();
  // A closed stream calls nobody any more.
  running_ = false;
  render_.renderCallback.store(nullptr, std::memory_order_release);
  settings_.reset();
}

int WaveOutStreamer::Start(RenderCallback callback) {
  const uint64_t periodsBefore = render_.periodsRequested.load(std::memory_order_acquire);
  {
    std::lock_guard<std::mutex> hold(PortAudioLock());
    // The library starts its audio thread at the lowest real-time priority
    // where the system allows it, and silently at normal priority where not.
    if (stream_) PaAlsa_EnableRealtimeScheduling(stream_, 1);
    lastError_ = Pa_StartStream(stream_);
  }
  if (lastError_ == paNoError) {
    render_.renderCallback.store(callback, std::memory_order_release);
    running_ = true;
    stallWatch_.Start(render_.periodsRequested.load(std::memory_order_relaxed),
                      std::chrono::steady_clock::now(), outputLatencySeconds_);
    RaiseAudioThread(periodsBefore);
  }
  return lastError_;
}

void WaveOutStreamer::RaiseAudioThread(uint64_t periodsBefore) {
  // The library has set its thread's scheduling by the time its start
  // returns; the thread is known once it has asked for a period.
  const auto deadline =
      std::chrono::steady_clock::now() + AtLeast(kPeriodWaitLimit, 2 * outputLatencySeconds_);
  while (render_.periodsRequested.load(std::memory_order_acquire) == periodsBefore) {
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kPeriodWaitStep);
  }
  const pthread_t audioThread = render_.audioThread.load(std::memory_order_relaxed);
  if (platform::RequestRealTimeScheduling(audioThread, kStreamCallbackRealTimePriority) == 0)
    platform::ReportRealTimeRefusal("audio output", kStreamCallbackRealTimePriority);
  // The library's thread otherwise bears the program's name, like the UI
  // thread, in ps and in the cost benchmark.
  platform::NameThread(audioThread, "audio output");
}

void WaveOutStreamer::Stop() {
  // Pa_StopStream waits for the queued periods to play; on a device that no
  // longer takes any it waits for the library's own time-outs, many seconds.
  // Such a stream has nothing left to play and is given up instead.
  if (running_ && !PeriodArrivesWithin(AtLeast(kPeriodWaitLimit, 2 * outputLatencySeconds_))) {
    lastError_ = AbandonStream();
    return;
  }
  {
    std::lock_guard<std::mutex> hold(PortAudioLock());
    lastError_ = Pa_StopStream(stream_);
  }
  if (lastError_ == paNoError) {
    render_.renderCallback.store(nullptr, std::memory_order_release);
    running_ = false;
  }
}

bool WaveOutStreamer::IsRunning() {
  if (running_ && HasStalled()) {
    AbandonStream();
    lastError_ = paTimedOut;
  }
  return running_;
}

bool WaveOutStreamer::HasStalled() {
  ServerLink link = ServerLink::kNone;
  if (!serverSockets_.empty())
    link = platform::AnyConnectionLost(serverSockets_) ? ServerLink::kLost : ServerLink::kConnected;
  return stallWatch_.HasStopped(render_.periodsRequested.load(std::memory_order_relaxed), link,
                                std::chrono::steady_clock::now());
}

bool WaveOutStreamer::PeriodArrivesWithin(std::chrono::steady_clock::duration limit) {
  const uint64_t before = render_.periodsRequested.load(std::memory_order_relaxed);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (render_.periodsRequested.load(std::memory_order_relaxed) == before) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPeriodWaitStep);
  }
  return true;
}

int WaveOutStreamer::AbandonStream() {
  // Aborting ends the library's thread, which would otherwise go on waiting
  // for the device, and takes no answer from the device. Closing does: behind
  // ALSA's jack plugin it waits for the JACK server, which has stalled or
  // gone. Until the close, that plugin goes on sending its last period to the
  // server, so the close cannot wait for the host's Close either.
  int error;
  {
    std::lock_guard<std::mutex> hold(PortAudioLock());
    error = Pa_AbortStream(stream_);
  }
  CloseAbortedStreamInBackground(stream_, holdsLibrary_);
  stream_ = nullptr;
  holdsLibrary_ = false;
  serverSockets_.clear();
  render_.renderCallback.store(nullptr, std::memory_order_release);
  running_ = false;
  return error;
}
