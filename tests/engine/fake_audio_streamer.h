#pragma once
// An output plug-in stand-in: a streamer whose own thread calls the render
// callback every millisecond while it runs, registered as
// "audio_streamer:Fake". Its behaviour is set through FakeStreamerConfig()
// before the audio system makes it.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pluginhost/audio_streamer.h"

namespace enginetest {

struct FakeStreamerSettings {
  bool openSucceeds = true;
  double rateBeforeOpen = 44100.0;
  double rateAfterOpen = 48000.0;
  int framesPerCallback = 256;
  int channels = 2;
  // The real-time priority the callback thread asks for, as an output
  // plug-in's audio thread does (0: it stays as it was started).
  int callbackRealTimePriority = 0;
  // Called on the UI thread at every slot call ("open", "start", "stop",
  // "close", "destroy").
  std::function<void(const std::string& event)> onEvent;
};

FakeStreamerSettings& FakeStreamerConfig();
// Registers the item once per process.
void RegisterFakeStreamer();

class FakeAudioStreamer : public AudioStreamer {
 public:
  FakeAudioStreamer();
  ~FakeAudioStreamer() override;
  bool Open() override;
  void Close() override;
  int Start(RenderCallback callback) override;
  void Stop() override;
  bool IsRunning() override { return running_; }
  double GetSampleRate() override { return rate_; }

  // The stream ends as a device that goes away ends it: no more callbacks,
  // IsRunning false, no slot called.
  void StopByItself();

  // The streamer the audio system made last (null once destroyed).
  static FakeAudioStreamer* Current();
  int Callbacks() const { return callbacks_; }
  // True while every value every callback wrote was 0.
  bool AllSilent() const { return allSilent_; }

 private:
  void Run();

  FakeStreamerSettings settings_;
  std::atomic<double> rate_;
  bool running_ = false;
  std::atomic<bool> stopRequested_{false};
  std::atomic<RenderCallback> callback_{nullptr};
  std::atomic<int> callbacks_{0};
  std::atomic<bool> allSilent_{true};
  std::thread thread_;
};

}  // namespace enginetest
