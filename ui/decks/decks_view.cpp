#include "ui/decks/decks_view.h"

#include <QPaintEvent>

#include "engine/player.h"
#include "ui/decks/deck_panel.h"
#include "ui/decks/deck_panel_layout.h"

namespace ui {

// The view only shows its background and keeps the panels on its halves.
class DecksView::ViewWindow : public QWidget {
 public:
  explicit ViewWindow(QWidget* parent) : QWidget(parent) {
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
    sizer.OnResize();
    QWidget::resizeEvent(event);
  }

 private:
  VirtualWindowPainter painter_;
};

DecksView::DecksView(QWidget* parent, const QRect& geometry) {
  auto* view = new ViewWindow(parent);
  window_ = view;
  view->setGeometry(geometry);
  const DecksViewLayout layout = LayOutDecksView(view->size());
  panelA_ = new DeckPanel(engine::kDeckA, view);
  panelA_->setGeometry(layout.deckA);
  panelA_->OnInitDialog();
  panelB_ = new DeckPanel(engine::kDeckB, view);
  panelB_->setGeometry(layout.deckB);
  panelB_->OnInitDialog();
  view->sizer.Init(view);
  view->sizer.Add(panelA_, DecksViewPanelAnchors(kDeckSideA));
  view->sizer.Add(panelB_, DecksViewPanelAnchors(kDeckSideB));
  view->show();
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
