#include "engine/audio_system.h"

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio_thread/mixer.h"
#include "engine/deck_worker.h"
#include "engine/output_rate.h"
#include "engine/settings_access.h"
#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "pluginhost/audio_streamer.h"
#include "pluginhost/lookups.h"
#include "pluginhost/program_state.h"

namespace engine {

namespace {

// Written only by StartAudioSystem and StopAudioSystem on the UI thread.
AudioStreamer* activeStreamer = nullptr;
std::vector<std::thread> deckWorkerThreadHandles;
// The running audio system's name, and whether its stream was started and
// has not yet been reported stopped.
std::string activeName;
bool streamPlaying = false;

EngineCommandSink& CommandSink() {
  static EngineCommandSink* sink = new EngineCommandSink;
  return *sink;
}

std::string AudioSystemName() {
  IniFile* settings = program::Settings();
  return settings ? std::string(settings->ReadAudioSystemName()) : std::string("WaveOut");
}

void SendCommand(int commandId) {
  if (CommandSink()) CommandSink()(commandId);
}

}  // namespace

void SetEngineCommandSink(EngineCommandSink sink) { CommandSink() = std::move(sink); }

void StartAudioSystem() {
  if (activeStreamer) return;
  const std::string name = AudioSystemName();
  AudioStreamer* streamer = NewAudioStreamer(name.c_str());
  if (!streamer) {
    // Opens the preferences window on its "Audio system" page.
    WritePreferenceInt("last_page", 2);
    SendCommand(kPreferencesCommandId);
    return;
  }
  activeStreamer = streamer;
  activeName = name;
  PublishActiveSampleRate(streamer->GetSampleRate());

  DeckWorkerStop() = false;
  deckWorkerThreadHandles.emplace_back(DeckWorkerThread);

  const bool opened = streamer->Open();
  // Open reads the stream's configured rate, which may differ from the one
  // the streamer reported when it was made.
  PublishActiveSampleRate(streamer->GetSampleRate());
  if (opened) {
    if (!streamer->IsRunning()) streamer->Start(MixerRenderCallback);
    streamPlaying = streamer->IsRunning();
    return;
  }
  platform::ShowMessage("Bransomelle cannot initialize the audio system: " + name, "Bransomelle error");
}

void StopAudioSystem() {
  AudioStreamer* streamer = activeStreamer;
  if (!streamer) return;
  streamPlaying = false;
  if (streamer->IsRunning()) streamer->Stop();
  streamer->Close();
  DeckWorkerStop() = true;
  for (std::thread& worker : deckWorkerThreadHandles) {
    if (worker.joinable()) worker.join();
  }
  deckWorkerThreadHandles.clear();
  ForgetAudioThread();
  // Nobody reads the streamer object but this file; the rest of the program
  // sees only the published rate, which goes to 0 before the object goes.
  PublishActiveSampleRate(0.0);
  activeStreamer = nullptr;
  delete streamer;
}

std::optional<std::string> TakeStoppedOutput() {
  if (!activeStreamer || !streamPlaying || activeStreamer->IsRunning()) return std::nullopt;
  streamPlaying = false;
  // The stream was given up and its audio thread has ended: the deck worker
  // must not follow its id, which the system may hand to another thread.
  ForgetAudioThread();
  return activeName;
}

bool IsAudioSystemRunning() { return !deckWorkerThreadHandles.empty() && activeStreamer != nullptr; }

AudioStreamer* ActiveAudioStreamer() { return activeStreamer; }

int DeckWorkerThreadCount() { return static_cast<int>(deckWorkerThreadHandles.size()); }

}  // namespace engine
