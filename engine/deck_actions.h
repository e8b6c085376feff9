#pragma once
// The operations behind the deck keys. Each takes the deck by index (0 = A,
// 1 = B); the A and B names are thin wrappers over that one routine. Every
// operation runs on the UI thread with the GlobalStateLock held by the
// caller, and does nothing when there is no player. Operations marked
// "loaded" do nothing on a deck that has no track.
#include "engine/player.h"

namespace engine {

// --- Play (loaded) ---
// Toggles play once per press: the latch ignores the key's repeats until the
// key is released.
void TogglePlayDeck(int deckIndex);
void ReleasePlayDeck(int deckIndex);
// playing := false, no other test.
void StopDeck(int deckIndex);

// --- Reverse, steps, scans (loaded) ---
void ToggleReverseDeck(int deckIndex);
void StepBackDeck(int deckIndex);
void StepForwardDeck(int deckIndex);
// Press: a busy deck scans (at four times pitch and tempo) until release; an
// idle deck steps by its seek step.
void RewindDeck(int deckIndex);
void FastForwardDeck(int deckIndex);
// Turns a scan on or off (the key releases call these with false).
void SetRewindDeck(int deckIndex, bool on);
void SetFastForwardDeck(int deckIndex, bool on);

// --- Cue and hot cues ---
void EnableCueDeck(int deckIndex);   // press
void ReleaseCueDeck(int deckIndex);  // release
void SetCueDeck(int deckIndex);      // cuePoint := position
// n = 1 .. 4.
void SetHotCueDeck(int deckIndex, int n);      // press (loaded)
void ReleaseHotCueDeck(int deckIndex, int n);  // release
void ClearHotCueDeck(int deckIndex, int n);

// --- Shift and tempo steps, clamped to 0.25 .. 4.0 ---
void DecreaseShiftDeck(int deckIndex);
void IncreaseShiftDeck(int deckIndex);
void DecreaseShiftSmallDeck(int deckIndex);
void IncreaseShiftSmallDeck(int deckIndex);
void DecreaseTempoDeck(int deckIndex);
void IncreaseTempoDeck(int deckIndex);
void DecreaseTempoSmallDeck(int deckIndex);
void IncreaseTempoSmallDeck(int deckIndex);
void ResetShiftTempoDeck(int deckIndex);

// --- Faders: positions 0.0 .. 1.0 ---
double GetFaderDeck(int deckIndex);
void SetFaderDeck(int deckIndex, double position);
// "FaderDeckA": deck A up by 0.1, and deck B down by 0.1 once A would pass
// full level. "FaderSmallDeckA": A up and B down by 0.05. B likewise.
void FaderDeck(int deckIndex);
void FaderSmallDeck(int deckIndex);
// Both decks to full level.
void ResetFader();

// --- The names of the key binding table ---
#define ENGINE_DECK_ACTION(name)                    \
  inline void name##DeckA() { name##Deck(kDeckA); } \
  inline void name##DeckB() { name##Deck(kDeckB); }
#define ENGINE_DECK_ACTION_ARG(name, Type)                           \
  inline void name##DeckA(Type value) { name##Deck(kDeckA, value); } \
  inline void name##DeckB(Type value) { name##Deck(kDeckB, value); }

ENGINE_DECK_ACTION(TogglePlay)
ENGINE_DECK_ACTION(ReleasePlay)
ENGINE_DECK_ACTION(Stop)
ENGINE_DECK_ACTION(ToggleReverse)
ENGINE_DECK_ACTION(StepBack)
ENGINE_DECK_ACTION(StepForward)
ENGINE_DECK_ACTION(Rewind)
ENGINE_DECK_ACTION(FastForward)
ENGINE_DECK_ACTION_ARG(SetRewind, bool)
ENGINE_DECK_ACTION_ARG(SetFastForward, bool)
ENGINE_DECK_ACTION(EnableCue)
ENGINE_DECK_ACTION(ReleaseCue)
ENGINE_DECK_ACTION(SetCue)
ENGINE_DECK_ACTION_ARG(SetHotCue, int)
ENGINE_DECK_ACTION_ARG(ReleaseHotCue, int)
ENGINE_DECK_ACTION_ARG(ClearHotCue, int)
ENGINE_DECK_ACTION(DecreaseShift)
ENGINE_DECK_ACTION(IncreaseShift)
ENGINE_DECK_ACTION(DecreaseShiftSmall)
ENGINE_DECK_ACTION(IncreaseShiftSmall)
ENGINE_DECK_ACTION(DecreaseTempo)
ENGINE_DECK_ACTION(IncreaseTempo)
ENGINE_DECK_ACTION(DecreaseTempoSmall)
ENGINE_DECK_ACTION(IncreaseTempoSmall)
ENGINE_DECK_ACTION(ResetShiftTempo)
ENGINE_DECK_ACTION(Fader)
ENGINE_DECK_ACTION(FaderSmall)
ENGINE_DECK_ACTION_ARG(SetFader, double)

inline double GetFaderDeckA() { return GetFaderDeck(kDeckA); }
inline double GetFaderDeckB() { return GetFaderDeck(kDeckB); }

#undef ENGINE_DECK_ACTION
#undef ENGINE_DECK_ACTION_ARG

}  // namespace engine
