#include "ui/decks/decks_view.h"

#include <QPaintEvent>

#include "engine/player.h"
#include "ui/decks/deck_panel.h"
#include "ui/decks/deck_panel_layout.h"

namespace ui {

// The view only shows its background and keeps the panels on its halves.
class DecksView::ViewWindow : public QWidget {
 public:
  ViewWindow(DecksView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("decks_view"));
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  WindowSizer sizer;

 protected:
  void paintEvent(QPaintEvent* event) override {
    painter_.PaintBegin(this, kDeckPanelBackgroundColorRef, event->region());
    painter_.PaintEnd();
  }
  void resizeEvent(QResizeEvent* event) override {
    // Until the view is first on screen its size is not yet the one the
    // user sees: lay out again rather than stretch a layout made for
    // another width (texts would keep a width meant for a narrower window).
    if (shown_) {
      sizer.OnResize();
    } else {
      view_.LayOut();
    }
    QWidget::resizeEvent(event);
  }
  void showEvent(QShowEvent* event) override {
    shown_ = true;
    QWidget::showEvent(event);
  }

 private:
  DecksView& view_;
  VirtualWindowPainter painter_;
  bool shown_ = false;
};

DecksView::DecksView(QWidget* parent, const QRect& geometry) {
  auto* view = new ViewWindow(*this, parent);
  window_ = view;
  view->setGeometry(geometry);
  panelA_ = new DeckPanel(engine::kDeckA, view);
  panelA_->setGeometry(LayOutDecksView(view->size()).deckA);
  panelA_->OnInitDialog();
  panelB_ = new DeckPanel(engine::kDeckB, view);
  panelB_->setGeometry(LayOutDecksView(view->size()).deckB);
  panelB_->OnInitDialog();
  LayOut();
  view->show();
}

void DecksView::LayOut() {
  auto* view = static_cast<ViewWindow*>(window_.data());
  if (!view || !panelA_ || !panelB_) return;
  const DecksViewLayout layout = LayOutDecksView(view->size());
  panelA_->setGeometry(layout.deckA);
  panelA_->LayOut();
  panelB_->setGeometry(layout.deckB);
  panelB_->LayOut();
  view->sizer.Init(view);
  view->sizer.Add(panelA_, DecksViewPanelAnchors(kDeckSideA));
  view->sizer.Add(panelB_, DecksViewPanelAnchors(kDeckSideB));
}

DecksView::~DecksView() {
  delete panelA_.data();
  delete panelB_.data();
  delete window_.data();
}

void DecksView::RefreshDeckA() {
  if (panelA_) panelA_->Refresh();
}

void DecksView::RefreshDeckB() {
  if (panelB_) panelB_->Refresh();
}

}  // namespace ui
