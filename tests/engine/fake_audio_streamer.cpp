/*
 * Plays the part of an output device: Start launches a thread that calls the render callback,
 * pausing a millisecond between calls, and notes whether anything but silence came back. Settings
 * are copied when the streamer is made, so a later change to the shared configuration does not
 * reach it. Both ways of stopping join the thread before they clear the callback.
 */
#include "fake_audio_streamer.h"

#include <chrono>

#include "platform/thread_priority.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/registries.h"

namespace enginetest {

namespace {

std::atomic<FakeAudioStreamer*> current{nullptr};

AudioStreamer* CreateFake() { return new FakeAudioStreamer; }
const AudioStreamerFactory kFakeRecord = {&CreateFake};

void Notify(const FakeStreamerSettings& settings, const char* event) {
  if (settings.onEvent) settings.onEvent(event);
}

}  // namespace

FakeStreamerSettings& FakeStreamerConfig() {
  static FakeStreamerSettings settings;
  return settings;
}

void RegisterFakeStreamer() {
  static bool registered = pluginhost::Register("audio_streamer:Fake", &kFakeRecord) == 1;
  (void)registered;
}

FakeAudioStreamer::FakeAudioStreamer() : settings_(FakeStreamerConfig()), rate_(settings_.rateBeforeOpen) {
  current = this;
}

FakeAudioStreamer::~FakeAudioStreamer() {
  // Sent before the join below, so the handler may run while callbacks still arrive.
  Notify(settings_, "destroy");
  // Covers an owner that never called Stop: destroying a joinable std::thread would terminate the
  // process.
  if (thread_.joinable()) {
    stopRequested_ = true;
    thread_.join();
  }
  current = nullptr;
}

FakeAudioStreamer* FakeAudioStreamer::Current() { return current; }

bool FakeAudioStreamer::Open() {
  Notify(settings_, "open");
  rate_ = settings_.rateAfterOpen;
  return settings_.openSucceeds;
}

void FakeAudioStreamer::Close() { Notify(settings_, "close"); }

int FakeAudioStreamer::Start(RenderCallback callback) {
  Notify(settings_, "start");
  callback_ = callback;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return 0;
}

void FakeAudioStreamer::Stop() {
  Notify(settings_, "stop");
  stopRequested_ = true;
  // After the join no callback is in progress, so the caller may free what the callback uses.
  if (thread_.joinable()) thread_.join();
  callback_ = nullptr;
  running_ = false;
}

void FakeAudioStreamer::StopByItself() {
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
  callback_ = nullptr;
  running_ = false;
}

void FakeAudioStreamer::Run() {
  if (settings_.callbackRealTimePriority > 0)
    platform::RequestRealTimeScheduling(settings_.callbackRealTimePriority);
  HeapBuf buffer;
  // Counts values, not frames: 256 frames of 2 channels are 512 doubles.
  const int count = settings_.framesPerCallback * settings_.channels;
  buffer.Resize(count * static_cast<int>(sizeof(double)));
  while (!stopRequested_) {
    // Read once, so the null test and the call use the same pointer.
    RenderCallback callback = callback_;
    if (callback) {
      callback(&buffer, count, settings_.channels);
      const double* values = static_cast<const double*>(buffer.Get());
      // The flag never returns to true; one non-zero value settles it for the streamer's life.
      for (int i = 0; i < count; ++i)
        if (values[i] != 0.0) allSilent_ = false;
      ++callbacks_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace enginetest
