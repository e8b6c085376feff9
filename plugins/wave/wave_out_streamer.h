#pragma once
// The "WaveOut" audio system's output stream: one PortAudio output stream on
// the ALSA host API with the device, sample size, rate and channel count of
// bransomelle_wave.ini, pulling each period's mix from the host's render
// callback on PortAudio's audio thread.
#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/connection_watch.h"
#include "platform/ini_file.h"
#include "pluginhost/audio_streamer.h"
#include "wave/output_stall_watch.h"
#include "wave/wave_out_render.h"

// The real-time priority of the audio thread, where the system allows it:
// that of a sound server's clients, below the server itself (JACK runs its
// server at 10 and its clients at 5; PulseAudio runs at 5), so that the
// program never keeps waiting the server it plays into. The host's deck
// worker, which fills what the thread mixes, runs one below.
inline constexpr int kStreamCallbackRealTimePriority = 5;

// Life, driven by the host's UI thread: created, Open, (Start, Stop)*, Close,
// destroyed. GetSampleRate may also be read at any time from other threads.
class WaveOutStreamer final : public AudioStreamer {
 public:
  WaveOutStreamer() = default;
  // Closes a stream the host left open, so that the audio thread never
  // works on a destroyed object.
  ~WaveOutStreamer() override;
  WaveOutStreamer(const WaveOutStreamer&) = delete;
  WaveOutStreamer& operator=(const WaveOutStreamer&) = delete;

  // Reads the settings file and opens the stream; false on any failure, with
  // LastError telling why.
  bool Open() override;
  // Closes the stream, releases the library reference Open took and drops
  // the settings object. A stream that stopped by itself is already on its
  // way out (see IsRunning) and is not waited for.
  void Close() override;
  // Starts the stream; afterwards each period calls callback. Returns the
  // PortAudio error code (0 when started). Once the first period has come
  // (waiting for it as Stop does), the audio thread runs under real-time
  // scheduling at kStreamCallbackRealTimePriority, or the highest priority
  // the system allows below it; where the system refuses, it runs at normal
  // priority and one line on standard error says so.
  int Start(RenderCallback callback) override;
  // Stops the stream, letting the queued periods play out (a stream whose
  // device takes no more periods is aborted and closed at once, as IsRunning
  // does); once it returns the callback is never called again.
  void Stop() override;
  // Between a successful Start and Stop, unless the stream has stopped by
  // itself: a sound server that has gone away (it closed the connection the
  // stream's device made to it), a server that has taken no period for
  // kHungServerLimit, or a device without a server that has taken none for
  // over a second, is given up, the stream aborted and closed on a thread of
  // its own (the device then carries nothing, without waiting for a server
  // that may never answer), LastError paTimedOut and the answer false from
  // then on. A server that is slow with its periods, or pauses for a few
  // seconds, is waited for.
  bool IsRunning() override;
  // 44100 until Open, then the rate Open read, whether the stream opened or
  // not; never 0. Any thread.
  double GetSampleRate() override { return sampleRate_.load(std::memory_order_acquire); }

  // The PortAudio error code of the last Open, Start, Stop or Close, and its
  // text (0, "Success" when none).
  int LastError() const { return lastError_; }
  const char* LastErrorText() const { return Pa_GetErrorText(lastError_); }
  int SampleBits() const { return render_.sampleBits; }
  int ChannelCount() const { return render_.channelCount; }
  int Device() const { return device_; }

 private:
  bool OpenStream();
  bool FailOpen(int error);
  bool HasStalled();
  bool PeriodArrivesWithin(std::chrono::steady_clock::duration limit);
  void RaiseAudioThread(uint64_t periodsBefore);
  // Aborts the stream and hands it, with this object's library reference,
  // to a close of its own; the abort's error.
  int AbandonStream();

  std::unique_ptr<IniFile> settings_;
  int lastError_ = 0;
  PaStream* stream_ = nullptr;
  // Whether this object holds one of the library's reference-counted
  // initialisations; only a reference it took is released.
  bool holdsLibrary_ = false;
  bool running_ = false;
  std::atomic<int> sampleRate_{44100};
  int device_ = 0;
  double outputLatencySeconds_ = 0.0;
  OutputStallWatch stallWatch_;
  // The connections to a sound server that the stream's open made (none
  // for a device without a server).
  std::vector<platform::ConnectedSocket> serverSockets_;
  WaveOutRenderState render_;
};
