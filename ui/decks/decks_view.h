#pragma once
// The deck view: the strip across the top of the main window holding deck
// A's panel on its left half and deck B's on its right half. UI thread only.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "ui/decks/deck_panel.h"
#include "ui/kit/panel_interfaces.h"
#include "ui/kit/virtual_window_painter.h"
#include "ui/kit/window_sizer.h"

namespace ui {

class DecksView : public DecksViewInterface {
 public:
  // Makes the view as a child of parent at geometry, with both panels, and
  // shows it. The panels are laid out for the size the view has when it
  // first appears on screen (a main window still taking its saved size
  // before it is shown resizes the view first); later sizes are followed by
  // anchoring.
  DecksView(QWidget* parent, const QRect& geometry);
  // Destroys deck A's panel window, then deck B's, then the view's window.
  ~DecksView() override;
  DecksView(const DecksView&) = delete;
  DecksView& operator=(const DecksView&) = delete;

  QWidget* Window() override { return window_; }
  DeckPanel* PanelA() const { return panelA_; }
  DeckPanel* PanelB() const { return panelB_; }

  // Deck A's panel first: the main window's timer 1900 calls both.
  void RefreshDeckA() override;
  void RefreshDeckB() override;

 private:
  class ViewWindow;
  // Both panels on the view's halves, each laid out for its width.
  void LayOut();

  QPointer<QWidget> window_;
  QPointer<DeckPanel> panelA_;
  QPointer<DeckPanel> panelB_;
};

}  // namespace ui
