/*
 * Copies a deck's fields into a plain value, packing its hot cues from index 0.
 */
#include "ui/decks/deck_snapshot.h"

namespace ui {

DeckSnapshot CopyDeckValues(const engine::Deck* deck) {
  DeckSnapshot snapshot;
  if (!deck) return snapshot;
  snapshot.position = deck->position.load();
  snapshot.length = deck->length;
  snapshot.cuePoint = deck->cuePoint;
  snapshot.faderDb = deck->faderDb.load();
  for (const auto& [number, seconds] : deck->hotCues) {
    // The arrays hold kHotCueCount entries, so stopping here keeps further cues from being written
    // past their end.
    if (snapshot.hotCueCount == engine::kHotCueCount) break;
    snapshot.hotCueNumbers[snapshot.hotCueCount] = number;
    snapshot.hotCueSeconds[snapshot.hotCueCount] = seconds;
    ++snapshot.hotCueCount;
  }
  return snapshot;
}

}  // namespace ui
