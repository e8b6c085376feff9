#pragma once
// The deck-panel registry: which panel shows deck A and which deck B. A panel
// enters itself when it is laid out and leaves when it is destroyed, so the
// waveform views never follow a pointer to a panel that is gone. UI thread.
class QWidget;

namespace ui {

class DeckPanel;

extern DeckPanel* DeckAPanel;
extern DeckPanel* DeckBPanel;

// The deck (0 for A, 1 for B) whose panel holds this waveform window, or -1
// when neither registered panel does.
int DeckIndexOfWaveformWindow(const QWidget* window);

}  // namespace ui
