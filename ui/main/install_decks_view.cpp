#include "ui/main/install_decks_view.h"

#include <QRect>
#include <QWidget>
#include <memory>

#include "ui/decks/decks_view.h"
#include "ui/main/app_components.h"
#include "ui/main/app_record.h"

namespace ui {

void InstallDecksView() {
  // The panels are laid out for the size the view has when it is made, so it
  // is made at its place: the client area's width, the strip's height.
  Components().createDecksView = [](App&, QWidget* parent) -> std::unique_ptr<DecksViewInterface> {
    const int width = parent ? parent->width() : 0;
    return std::make_unique<DecksView>(parent, QRect(0, 0, width, kDeckViewHeightPx));
  };
}

}  // namespace ui
