// The program's engine behind the main window and the keys.
#include "ui/main/engine_control.h"

#include <mutex>
#include <vector>

#include "engine/audio_system.h"
#include "engine/deck_actions.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "engine/prepare/media_loader.h"
#include "ui/main/app_record.h"

namespace ui {
namespace {

using A = KeyAction;

// Subtracts enumerator values, so the result is a position in a run only while the actions of that
// run stay consecutive in KeyAction.
int Offset(KeyAction action, KeyAction first) { return static_cast<int>(action) - static_cast<int>(first); }
// Both ends are included: an action belongs to the run when it is not before first and not after
// last.
bool InRange(KeyAction action, KeyAction first, KeyAction last) {
  return Offset(action, first) >= 0 && Offset(action, last) <= 0;
}

// Hot-cue bindings come in runs of four in the table: set 1..4, clear 1..4.
bool RunHotCueAction(KeyAction action, KeyPhase phase) {
  // Each row covers four consecutive actions of one deck. Reordering these enumerators in
  // KeyAction, or putting another between them, would send a key to the wrong hot cue.
  struct Run {
    KeyAction first, last;
    int deck;
    bool set;
  } const runs[] = {
      {A::SetHotCue1DeckA, A::SetHotCue4DeckA, engine::kDeckA, true},
      {A::ClearHotCue1DeckA, A::ClearHotCue4DeckA, engine::kDeckA, false},
      {A::SetHotCue1DeckB, A::SetHotCue4DeckB, engine::kDeckB, true},
      {A::ClearHotCue1DeckB, A::ClearHotCue4DeckB, engine::kDeckB, false},
  };
  for (const Run& run : runs) {
    if (!InRange(action, run.first, run.last)) continue;
    // The engine counts hot cues from 1. SetHotCue3DeckA lies 2 after SetHotCue1DeckA, so n is 3.
    const int n = Offset(action, run.first) + 1;
    if (run.set) {
      if (phase == KeyPhase::Press) {
        engine::SetHotCueDeck(run.deck, n);
      } else {
        engine::ReleaseHotCueDeck(run.deck, n);
      }
    } else if (phase == KeyPhase::Press) {
      engine::ClearHotCueDeck(run.deck, n);
    }
    // The release of a clear binding also ends here: it does nothing, but it counts as handled, so
    // the caller does not look for it in its own switches.
    return true;
  }
  return false;
}

// The deck operations, with the GlobalStateLock held by the caller.
void RunDeckOperation(KeyAction action, KeyPhase phase) {
  const bool press = phase == KeyPhase::Press;
  // Hot cues are tried first because they are matched by range and have no case below. What
  // remains goes through two switches: actions that respond to both press and release, then those
  // that respond to a press alone.
  if (RunHotCueAction(action, phase)) return;
  switch (action) {
    case A::PlayDeckA:
      return press ? engine::TogglePlayDeckA() : engine::ReleasePlayDeckA();
    case A::PlayDeckB:
      return press ? engine::TogglePlayDeckB() : engine::ReleasePlayDeckB();
    case A::RewindDeckA:
      // A press goes to the operation itself, while a release writes false explicitly. The scan
      // therefore ends with the key, and a release without a preceding press merely sets the state
      // to off again.
      return press ? engine::RewindDeckA() : engine::SetRewindDeckA(false);
    case A::RewindDeckB:
      return press ? engine::RewindDeckB() : engine::SetRewindDeckB(false);
    case A::FastForwardDeckA:
      return press ? engine::FastForwardDeckA() : engine::SetFastForwardDeckA(false);
    case A::FastForwardDeckB:
      return press ? engine::FastForwardDeckB() : engine::SetFastForwardDeckB(false);
    case A::EnableCueDeckA:
      return press ? engine::EnableCueDeckA() : engine::ReleaseCueDeckA();
    case A::EnableCueDeckB:
      return press ? engine::EnableCueDeckB() : engine::ReleaseCueDeckB();
    default:
      break;
  }
  if (!press) return;  // the other bindings have no release
  switch (action) {
    case A::ToggleReverseDeckA:
      return engine::ToggleReverseDeckA();
    case A::ToggleReverseDeckB:
      return engine::ToggleReverseDeckB();
    case A::SetCueDeckA:
      return engine::SetCueDeckA();
    case A::SetCueDeckB:
      return engine::SetCueDeckB();
    case A::DecreaseShiftDeckA:
      return engine::DecreaseShiftDeckA();
    case A::IncreaseShiftDeckA:
      return engine::IncreaseShiftDeckA();
    case A::DecreaseShiftSmallDeckA:
      return engine::DecreaseShiftSmallDeckA();
    case A::IncreaseShiftSmallDeckA:
      return engine::IncreaseShiftSmallDeckA();
    case A::DecreaseTempoDeckA:
      return engine::DecreaseTempoDeckA();
    case A::IncreaseTempoDeckA:
      return engine::IncreaseTempoDeckA();
    case A::DecreaseTempoSmallDeckA:
      return engine::DecreaseTempoSmallDeckA();
    case A::IncreaseTempoSmallDeckA:
      return engine::IncreaseTempoSmallDeckA();
    case A::DecreaseShiftDeckB:
      return engine::DecreaseShiftDeckB();
    case A::IncreaseShiftDeckB:
      return engine::IncreaseShiftDeckB();
    case A::DecreaseShiftSmallDeckB:
      return engine::DecreaseShiftSmallDeckB();
    case A::IncreaseShiftSmallDeckB:
      return engine::IncreaseShiftSmallDeckB();
    case A::DecreaseTempoDeckB:
      return engine::DecreaseTempoDeckB();
    case A::IncreaseTempoDeckB:
      return engine::IncreaseTempoDeckB();
    case A::DecreaseTempoSmallDeckB:
      return engine::DecreaseTempoSmallDeckB();
    case A::IncreaseTempoSmallDeckB:
      return engine::IncreaseTempoSmallDeckB();
    case A::ResetShiftTempoDeckA:
      return engine::ResetShiftTempoDeckA();
    case A::ResetShiftTempoDeckB:
      return engine::ResetShiftTempoDeckB();
    case A::FaderDeckA:
      return engine::FaderDeckA();
    case A::FaderDeckB:
      return engine::FaderDeckB();
    case A::FaderSmallDeckA:
      return engine::FaderSmallDeckA();
    case A::FaderSmallDeckB:
      return engine::FaderSmallDeckB();
    case A::ResetFader:
      return engine::ResetFader();
    // Actions that are no deck operation are ignored. The two eject actions do not get this far,
    // since RunDeckAction handles them before it calls this function.
    default:
      return;
  }
}

// The media loader's one job, as the loading window follows it.
class MediaLoaderJob : public LoadJobStatus {
 public:
  // Each call asks for the loader afresh, so this object holds no state of its own and can outlast
  // any number of jobs.
  bool IsPending() override { return engine::TheMediaLoader().IsPending(); }
  int Percent() override { return engine::TheMediaLoader().Percent(); }
  void Cancel() override { engine::TheMediaLoader().Cancel(); }
};

// The decks an eject replaced, destroyed when this goes: declared before the
// GlobalStateLock's guard, so after the lock is released. The steps of the
// fresh decks are read before the lock is taken, too: an eject reads and
// closes no file with the lock held.
class EjectedDecks {
 public:
  EjectedDecks() = default;
  // A copy would hold the same pointers, and both destructors would then destroy the same decks.
  EjectedDecks(const EjectedDecks&) = delete;
  EjectedDecks& operator=(const EjectedDecks&) = delete;
  ~EjectedDecks() {
    for (engine::Deck* deck : decks_) engine::DestroyDeck(deck);
  }
  // Takes over the deck, which is destroyed with this object. Null is skipped, so the result of an
  // eject can be passed on without a check.
  void Add(engine::Deck* deck) {
    if (deck) decks_.push_back(deck);
  }

 private:
  std::vector<engine::Deck*> decks_;
};

class ProgramEngine : public EngineControl {
 public:
  void CreatePlayer() override { engine::CreatePlayer(); }

  void StartAudioSystem() override {
    // The engine asks for the preferences when it finds no output.
    engine::SetEngineCommandSink([](int commandId) {
      if (App* app = TheApp()) app->OnCommand(commandId);
    });
    engine::StartAudioSystem();
  }
  bool IsAudioSystemRunning() override { return engine::IsAudioSystemRunning(); }
  void StopAudioSystem() override { engine::StopAudioSystem(); }
  std::optional<std::string> TakeStoppedOutput() override { return engine::TakeStoppedOutput(); }

  void StopAndEjectPlayingDecks() override {
    // The order of these three locals matters. Locals are destroyed in reverse, so the lock is
    // released first and the ejected decks are destroyed after it. Swapping the last two would
    // destroy decks while the lock is held.
    const engine::DeckSteps steps = engine::ReadDeckSteps();
    EjectedDecks ejected;
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    for (int deck : {engine::kDeckA, engine::kDeckB}) {
      engine::Deck* current = engine::DeckAt(deck);
      // The playing flag is tested before the stop, so decks that were already idle keep their
      // track.
      if (!current || !current->playing) continue;
      engine::StopDeck(deck);
      ejected.Add(engine::EjectDeckForLaterDestruction(deck, steps));
    }
  }

  // Outside the GlobalStateLock: the job takes it for its hand-over.
  void AbortLoadJobForExit() override { engine::TheMediaLoader().Shutdown(); }

  void DestroyPlayer() override {
    // The sink is removed first, so that nothing the engine does while the player is destroyed can
    // send a command to the App.
    engine::SetEngineCommandSink(nullptr);
    engine::DestroyPlayer();
  }

  bool HasTrackClipboard() override {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::Player* player = engine::ThePlayer();
    // The player is tested before its clipboard is read, so the answer is false when no player
    // exists.
    return player && player->trackClipboard;
  }

  bool IsAnyDeckBusy() override {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    // The short circuit keeps the engine's question from being asked without a player.
    return engine::ThePlayer() && engine::IsAnyDeckBusy();
  }

  void StopBothDecks() override {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    if (!engine::ThePlayer()) return;
    engine::StopDeckA();
    engine::StopDeckB();
  }

  void EjectBothDecks() override {
    const engine::DeckSteps steps = engine::ReadDeckSteps();
    EjectedDecks ejected;
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    // Without a player nothing has been added to ejected, so its destructor has nothing to
    // destroy.
    if (!engine::ThePlayer()) return;
    ejected.Add(engine::EjectDeckForLaterDestruction(engine::kDeckA, steps));
    ejected.Add(engine::EjectDeckForLaterDestruction(engine::kDeckB, steps));
  }

  void StopAndEjectBothDecks() override {
    const engine::DeckSteps steps = engine::ReadDeckSteps();
    EjectedDecks ejected;
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    if (!engine::ThePlayer()) return;
    // Both decks stop before either is ejected, because an eject applies only to an idle deck.
    // With the order reversed, a playing deck would keep its track.
    engine::StopDeckA();
    engine::StopDeckB();
    ejected.Add(engine::EjectDeckForLaterDestruction(engine::kDeckA, steps));
    ejected.Add(engine::EjectDeckForLaterDestruction(engine::kDeckB, steps));
  }

  void RunDeckAction(KeyAction action, KeyPhase phase) override {
    // Ejects take their own path because the steps must be read before the lock is taken, whereas
    // RunDeckOperation runs with it held. A release returns before anything is read.
    if (action == KeyAction::EjectDeckA || action == KeyAction::EjectDeckB) {
      if (phase != KeyPhase::Press) return;
      const engine::DeckSteps steps = engine::ReadDeckSteps();
      EjectedDecks ejected;
      std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
      ejected.Add(engine::EjectDeckForLaterDestruction(
          action == KeyAction::EjectDeckA ? engine::kDeckA : engine::kDeckB, steps));
      return;
    }
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    RunDeckOperation(action, phase);
  }

  void ReleaseHeldDeckStates() override {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::Player* player = engine::ThePlayer();
    if (!player) return;
    for (int deck : {engine::kDeckA, engine::kDeckB}) {
      // The play latch is kept by the player and not by the deck, so it is released before the
      // null check below, even when the deck is empty.
      if (player->PlayLatch(deck)) engine::ReleasePlayDeck(deck);
      engine::Deck* current = engine::DeckAt(deck);
      if (!current) continue;
      // Each flag is tested first, because a release call for a state that is not held could still
      // act on the deck.
      if (current->rewinding) engine::SetRewindDeck(deck, false);
      if (current->fastForwarding) engine::SetFastForwardDeck(deck, false);
      if (current->cueHeld) engine::ReleaseCueDeck(deck);
      for (int n = 1; n <= engine::kHotCueCount; ++n) {
        // The engine's hot-cue numbers start at 1 and the array at 0: hot cue 1 is held in
        // hotCueHeld[0].
        if (current->hotCueHeld[n - 1]) engine::ReleaseHotCueDeck(deck, n);
      }
    }
  }

  LoadJobStatus& LoadJob() override { return job_; }

 private:
  MediaLoaderJob job_;
};

}  // namespace

// The one instance is made on the first call and lives until the program ends, so the reference,
// and the one LoadJob returns, can be kept.
EngineControl& EngineForProgram() {
  static ProgramEngine engine;
  return engine;
}

}  // namespace ui
