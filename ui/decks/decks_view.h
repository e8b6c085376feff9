#pragma once
// The deck view: the strip across the top of the main window holding deck
// A's panel on its left half and deck B's on its right half. UI thread only.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "ui/app_components.h"
#include "ui/decks/deck_panel.h"
#include "ui/virtual_window_painter.h"
#include "ui/window_sizer.h"

namespace ui {

class DecksView : public DecksViewInterface {
 public:
  // Makes the view as a child of parent at geometry (the panels are laid out
  // for this size, so give the real one), with both panels, and shows it.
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

  QPointer<QWidget> window_;
  QPointer<DeckPanel> panelA_;
  QPointer<DeckPanel> panelB_;
};

}  // namespace ui
