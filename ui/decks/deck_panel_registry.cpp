/*
 * Finds a waveform window's deck by comparing it with the one each registered panel holds; both
 * pointers stay null until DeckPanel::OnInitDialog sets them.
 */
#include "ui/decks/deck_panel_registry.h"

#include "engine/player.h"
#include "ui/decks/deck_panel.h"

namespace ui {

DeckPanel* DeckAPanel = nullptr;
DeckPanel* DeckBPanel = nullptr;

int DeckIndexOfWaveformWindow(const QWidget* window) {
  if (!window) return -1;
  if (DeckAPanel && DeckAPanel->WaveformWindow() == window) return engine::kDeckA;
  if (DeckBPanel && DeckBPanel->WaveformWindow() == window) return engine::kDeckB;
  return -1;
}

}  // namespace ui
