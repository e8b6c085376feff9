/*
 * Turns deck key presses and releases into changes on a deck found by index. A free function looks
 * the deck up, gives up when it is absent (or, for some, has no track), then sets its fields, its
 * source's direction or calls one of its methods. Play, cue, hot cues and scans come as press and
 * release pairs, and a latch or flag set by the press makes the key's repeats do nothing. Jumps
 * and steps end in Deck::Seek, which empties the queue, while new shift, tempo and direction
 * values reach only the chunks rendered afterwards.
 */
#include "engine/deck_actions.h"

#include <algorithm>
#include <cmath>

#include "engine/fader.h"
#include "engine/tolerance.h"
#include "pluginhost/pcm_source.h"

namespace engine {

namespace {

// Null for a missing deck as well as for one without a track, so callers need a single test.
Deck* LoadedDeck(int deckIndex) {
  Deck* deck = DeckAt(deckIndex);
  return deck && deck->loaded ? deck : nullptr;
}

bool IsHotCueNumber(int n) { return n >= 1 && n <= kHotCueCount; }

// The new value of a step action, kept within min .. max (min wins when the
// range is empty).
double ClampToRange(double value, double min, double max) {
  if (max < min) return min;
  if (value < min) return min;
  return std::min(value, max);
}

// The step is passed as a pointer to member, so one routine serves the normal and the small step.
// With shift 3.95, step 0.1 and sign +1 the sum 4.05 is cut to shiftMax, 4.0.
void StepShift(int deckIndex, double Deck::*step, double sign) {
  Deck* deck = DeckAt(deckIndex);
  if (!deck) return;
  deck->shift = ClampToRange(deck->shift + sign * (deck->*step), deck->shiftMin, deck->shiftMax);
}

void StepTempo(int deckIndex, double Deck::*step, double sign) {
  Deck* deck = DeckAt(deckIndex);
  if (!deck) return;
  deck->tempo = ClampToRange(deck->tempo + sign * (deck->*step), deck->tempoMin, deck->tempoMax);
}

// Clamps before Seek does, so a step past the end asks for exactly length and leaves endOfSource
// false: at 179.95 of 180 s, a step of 0.1 seeks to 180, and the end is then found by rendering.
void SeekClamped(Deck& deck, double target) {
  double limit = deck.length < 0.0 ? 0.0 : deck.length;
  if (target < 0.0) target = 0.0;
  if (target > limit) target = limit;
  deck.Seek(target);
}

// Sets both faders, deck A first, each through the clamping of SetFaderDeck.
void SetBothFaders(double deckA, double deckB) {
  SetFaderDeck(kDeckA, deckA);
  SetFaderDeck(kDeckB, deckB);
}

}  // namespace

// ------------------------------------------------------------------ play

void TogglePlayDeck(int deckIndex) {
  Player* player = ThePlayer();
  Deck* deck = LoadedDeck(deckIndex);
  if (!player || !deck) return;
  bool& latch = player->PlayLatch(deckIndex);
  // The latch is set only after a real toggle, so a press on an empty deck leaves it open.
  if (latch) return;
  deck->playing = !deck->playing;
  latch = true;
}

void ReleasePlayDeck(int deckIndex) {
  Player* player = ThePlayer();
  // Asks for the deck but not for a track, so the latch also opens when the track was ejected
  // while the key was down.
  if (player && DeckAt(deckIndex)) player->PlayLatch(deckIndex) = false;
}

void StopDeck(int deckIndex) {
  if (Deck* deck = DeckAt(deckIndex)) deck->playing = false;
}

// ------------------------------------------------ reverse, steps, scans

void ToggleReverseDeck(int deckIndex) {
  Deck* deck = LoadedDeck(deckIndex);
  if (deck && deck->source) deck->source->SetReverse(!deck->source->GetReverse());
}

void StepBackDeck(int deckIndex) {
  if (Deck* deck = LoadedDeck(deckIndex)) SeekClamped(*deck, deck->position - deck->seekStep);
}

void StepForwardDeck(int deckIndex) {
  if (Deck* deck = LoadedDeck(deckIndex)) SeekClamped(*deck, deck->position + deck->seekStep);
}

void RewindDeck(int deckIndex) {
  if (IsDeckBusy(deckIndex)) {
    // The opposite scan must end first: both share one set of saved values, and starting this one
    // over it would save the scan's own shift and tempo as those to return to.
    SetFastForwardDeck(deckIndex, false);
    SetRewindDeck(deckIndex, true);
  } else {
    StepBackDeck(deckIndex);
  }
}

void FastForwardDeck(int deckIndex) {
  if (IsDeckBusy(deckIndex)) {
    SetRewindDeck(deckIndex, false);
    SetFastForwardDeck(deckIndex, true);
  } else {
    StepForwardDeck(deckIndex);
  }
}

void SetRewindDeck(int deckIndex, bool on) {
  if (Deck* deck = LoadedDeck(deckIndex)) deck->SetFastBackward(on);
}

void SetFastForwardDeck(int deckIndex, bool on) {
  if (Deck* deck = LoadedDeck(deckIndex)) deck->SetFastForward(on);
}

void Deck::SetFastBackward(bool on) { SetScan(rewinding, on, true); }

void Deck::SetFastForward(bool on) { SetScan(fastForwarding, on, false); }

void Deck::SetScan(bool& flag, bool on, bool reverse) {
  // A repeated "on" must not get past here, or it would save the scan values over the real ones.
  // Tempo 1.2 is saved, becomes 4.0 while scanning and returns to 1.2 on release.
  if (flag == on || !source) return;
  flag = on;
  if (on) {
    savedReverse = source->GetReverse();
    savedShift = shift;
    savedTempo = tempo;
    source->SetReverse(reverse);
    shift = shiftMax;
    tempo = tempoMax;
  } else {
    shift = savedShift;
    tempo = savedTempo;
    source->SetReverse(savedReverse);
  }
}

// ------------------------------------------------------- cue, hot cues

void Deck::EnableCue() {
  if (cueHeld) return;
  // Played out means the source has ended and the queue is empty too; such a deck keeps its cue
  // point instead of moving it to the end of the track.
  const bool atEnd = endOfSource && QueuedBytes() == 0;
  if (playing) {
    // A playing deck already at its cue point plays on without a seek; elsewhere it stops and
    // returns there.
    if (!IsNearlyEqual(position, cuePoint)) {
      playing = false;
      Seek(cuePoint);
    }
  } else {
    if (!IsNearlyEqual(position, cuePoint) && !atEnd) {
      // Pressed while stopped, the key moves the cue point: stopped at 42 s with the cue at 10 s,
      // the cue becomes 42 s.
      cuePoint = position;
      KeepJumpTargetsInMemory();
    }
    Seek(cuePoint);
  }
  // Set after the seek, so a stopped deck does not count as busy before it has reached the cue
  // point.
  cueHeld = true;
}

void Deck::ReleaseCue() {
  cueHeld = false;
  // If play was started while the cue was held, playback simply goes on.
  if (!playing) Seek(cuePoint);
}

void Deck::SetHotCue(int n) {
  if (!loaded || !IsHotCueNumber(n)) return;
  std::atomic<bool>& held = hotCueHeld[n - 1];
  // Without this test a repeat would find the cue stored by the first press and seek back to it.
  if (held) return;
  auto cue = hotCues.find(n);
  if (cue != hotCues.end()) {
    Seek(cue->second);
  } else {
    hotCues[n] = position;
    KeepJumpTargetsInMemory();
  }
  held = true;
}

void Deck::ReleaseHotCue(int n) {
  if (!IsHotCueNumber(n)) return;
  hotCueHeld[n - 1] = false;
  if (playing) return;
  auto cue = hotCues.find(n);
  // The cue may have been cleared while its key was down; the deck then returns to the start.
  Seek(cue != hotCues.end() ? cue->second : 0.0);
}

void Deck::ClearHotCue(int n) {
  // Nothing is erased for an unset or out-of-range number, and the kept chunks then need no
  // update.
  if (hotCues.erase(n) != 0) KeepJumpTargetsInMemory();
}

bool Deck::HasHotCue(int n) const { return hotCues.count(n) != 0; }

void EnableCueDeck(int deckIndex) {
  if (Deck* deck = DeckAt(deckIndex)) deck->EnableCue();
}

void ReleaseCueDeck(int deckIndex) {
  if (Deck* deck = DeckAt(deckIndex)) deck->ReleaseCue();
}

void SetCueDeck(int deckIndex) {
  if (Deck* deck = DeckAt(deckIndex)) {
    deck->cuePoint = deck->position;
    deck->KeepJumpTargetsInMemory();
  }
}

void SetHotCueDeck(int deckIndex, int n) {
  if (Deck* deck = DeckAt(deckIndex)) deck->SetHotCue(n);
}

void ReleaseHotCueDeck(int deckIndex, int n) {
  if (Deck* deck = DeckAt(deckIndex)) deck->ReleaseHotCue(n);
}

void ClearHotCueDeck(int deckIndex, int n) {
  if (Deck* deck = DeckAt(deckIndex)) deck->ClearHotCue(n);
}

// ------------------------------------------------------- shift, tempo

void DecreaseShiftDeck(int deckIndex) { StepShift(deckIndex, &Deck::shiftStep, -1.0); }
void IncreaseShiftDeck(int deckIndex) { StepShift(deckIndex, &Deck::shiftStep, +1.0); }
void DecreaseShiftSmallDeck(int deckIndex) { StepShift(deckIndex, &Deck::shiftSmallStep, -1.0); }
void IncreaseShiftSmallDeck(int deckIndex) { StepShift(deckIndex, &Deck::shiftSmallStep, +1.0); }
void DecreaseTempoDeck(int deckIndex) { StepTempo(deckIndex, &Deck::tempoStep, -1.0); }
void IncreaseTempoDeck(int deckIndex) { StepTempo(deckIndex, &Deck::tempoStep, +1.0); }
void DecreaseTempoSmallDeck(int deckIndex) { StepTempo(deckIndex, &Deck::tempoSmallStep, -1.0); }
void IncreaseTempoSmallDeck(int deckIndex) { StepTempo(deckIndex, &Deck::tempoSmallStep, +1.0); }

void ResetShiftTempoDeck(int deckIndex) {
  if (Deck* deck = DeckAt(deckIndex)) {
    deck->shift = 1.0;
    deck->tempo = 1.0;
  }
}

// -------------------------------------------------------------- faders

double GetFaderDeck(int deckIndex) {
  Deck* deck = DeckAt(deckIndex);
  if (!deck) return 0.0;
  return std::clamp(VolumeDbToFader(deck->faderDb) / 1000.0, 0.0, 1.0);
}

void SetFaderDeck(int deckIndex, double position) {
  Deck* deck = DeckAt(deckIndex);
  if (!deck) return;
  if (!(position >= 0.0)) position = 0.0;  // NaN included
  if (position > 1.0) position = 1.0;
  // The cast drops what is below a thousandth: 0.1239 becomes 123. The range tests above must come
  // first, since converting NaN to an integer is undefined.
  deck->faderDb = FaderToVolumeDb(static_cast<int32_t>(position * 1000.0));
}

void FaderDeck(int deckIndex) {
  if (!DeckAt(kDeckA) || !DeckAt(kDeckB)) return;
  const double a = GetFaderDeck(kDeckA);
  const double b = GetFaderDeck(kDeckB);
  constexpr double kStep = 0.1;
  if (deckIndex == kDeckA) {
    // B gives way only when A has no room left: A 0.5 and B 0.8 become 0.6 and 0.8, but A 0.95 and
    // B 0.8 become 1.0 and 0.7, with SetFaderDeck cutting A's 1.05.
    SetBothFaders(a + kStep, IsGreater(a + kStep, 1.0) ? b - kStep : b);
  } else if (deckIndex == kDeckB) {
    SetBothFaders(IsGreater(b + kStep, 1.0) ? a - kStep : a, b + kStep);
  }
}

void FaderSmallDeck(int deckIndex) {
  if (!DeckAt(kDeckA) || !DeckAt(kDeckB)) return;
  const double a = GetFaderDeck(kDeckA);
  const double b = GetFaderDeck(kDeckB);
  constexpr double kStep = 0.05;
  if (deckIndex == kDeckA) {
    // Here B drops on every press, even with A already full: 1.0 and 0.5 become 1.0 and 0.45.
    SetBothFaders(a + kStep, b - kStep);
  } else if (deckIndex == kDeckB) {
    SetBothFaders(a - kStep, b + kStep);
  }
}

void ResetFader() {
  if (!DeckAt(kDeckA) || !DeckAt(kDeckB)) return;
  SetBothFaders(1.0, 1.0);
}

}  // namespace engine
