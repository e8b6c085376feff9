#pragma once
// The values a deck panel shows, copied out of a deck while the
// GlobalStateLock is held, so that formatting and drawing happen after the
// lock is released (the media loader may free the deck at any time).
#include <array>

#include "engine/deck.h"

namespace ui {

struct DeckSnapshot {
  double position = 0.0;
  double length = 0.0;
  double cuePoint = 0.0;
  double faderDb = 0.0;
  // The set hot cues in ascending number: hotCueNumbers[0 .. hotCueCount).
  int hotCueCount = 0;
  std::array<int, engine::kHotCueCount> hotCueNumbers{};
  std::array<double, engine::kHotCueCount> hotCueSeconds{};
};

// The deck's values; zeros for no deck. GlobalStateLock held. Allocates
// nothing, so the lock is held only for the copies.
DeckSnapshot CopyDeckValues(const engine::Deck* deck);

}  // namespace ui
