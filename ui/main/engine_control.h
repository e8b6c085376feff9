#pragma once
// What the main window and the keyboard ask of the engine. The program uses
// the engine's own player, audio system and media loader (EngineForProgram);
// window tests hand the main window a fake so that they run without sound.
#include <optional>
#include <string>

#include "ui/keys/key_bindings.h"
#include "ui/keys/key_dispatcher.h"

namespace ui {

// The media loader's job as the loading window sees it.
class LoadJobStatus {
 public:
  virtual ~LoadJobStatus() {}
  virtual bool IsPending() = 0;
  virtual int Percent() = 0;  // 0 .. 100
  // Sets abort and clears pending in one write.
  virtual void Cancel() = 0;
};

class EngineControl {
 public:
  virtual ~EngineControl() {}

  virtual void CreatePlayer() = 0;
  virtual void StartAudioSystem() = 0;
  virtual bool IsAudioSystemRunning() = 0;
  virtual void StopAudioSystem() = 0;
  // The audio system's name, once, after its output stopped by itself.
  virtual std::optional<std::string> TakeStoppedOutput() { return std::nullopt; }
  // Under the GlobalStateLock: each playing deck stops and is ejected (a
  // deck still held by a cue or hot-cue key stays).
  virtual void StopAndEjectPlayingDecks() = 0;
  // Aborts a pending or running load job and waits for it, so that no job
  // reaches a player that is being freed.
  virtual void AbortLoadJobForExit() = 0;
  virtual void DestroyPlayer() = 0;

  // Each under the GlobalStateLock.
  virtual bool HasTrackClipboard() = 0;
  virtual bool IsAnyDeckBusy() = 0;
  virtual void StopBothDecks() = 0;
  // Deck A, then deck B, each only when idle.
  virtual void EjectBothDecks() = 0;
  // Both decks stop, then deck A and deck B are ejected.
  virtual void StopAndEjectBothDecks() = 0;
  // The deck operation of a binding's press or release.
  virtual void RunDeckAction(KeyAction action, KeyPhase phase) = 0;
  // Ends every held state (play latch, scans, cue, hot cues) as its key's
  // release would; states not held are left alone.
  virtual void ReleaseHeldDeckStates() = 0;

  virtual LoadJobStatus& LoadJob() = 0;
};

// The engine of the running program.
EngineControl& EngineForProgram();

}  // namespace ui
