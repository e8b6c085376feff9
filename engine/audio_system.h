#pragma once
// The audio system: the output plug-in's streamer named by the setting
// "audio_system_name" and the deck worker thread. Started and stopped on the
// UI thread only, never with the GlobalStateLock held (stopping joins the
// deck worker, which takes that lock).
#include <functional>
#include <optional>
#include <string>

class AudioStreamer;

namespace engine {

// The main window's preferences command, sent when no streamer can be made.
constexpr int kPreferencesCommandId = 40214;

// Where the engine sends main-window commands (the main window installs it;
// without one the command is dropped). UI thread.
using EngineCommandSink = std::function<void(int commandId)>;
void SetEngineCommandSink(EngineCommandSink sink);

// Creates the streamer, publishes its rate ("GetHardwareSampleRate"), starts
// the deck worker, then opens and starts the stream with the mixer. Without a
// streamer: "last_page" = 2 and the preferences command are sent, nothing
// starts. When the stream does not open: the message "Bransomelle cannot
// initialize the audio system: " + name; the streamer stays unopened and the
// worker runs, so IsAudioSystemRunning is true until the next stop. Does
// nothing while the audio system runs.
void StartAudioSystem();

// Stops the stream (the audio thread has then left the mixer), closes it,
// stops and joins the deck worker, sets the published rate to 0 and destroys
// the streamer. Does nothing when there is no streamer.
void StopAudioSystem();

// The name of the audio system, once, when its stream was started and has
// since stopped by itself (the output plug-in answers IsRunning false: its
// device took no more sound). The audio system stays as it is, running
// without sound, until it is stopped. UI thread; meant to be polled.
std::optional<std::string> TakeStoppedOutput();

// A deck worker runs and a streamer exists.
bool IsAudioSystemRunning();

// The streamer of the running audio system, or null. UI thread.
AudioStreamer* ActiveAudioStreamer();
// Deck worker threads that run (one while the audio system runs, else 0).
int DeckWorkerThreadCount();

}  // namespace engine
