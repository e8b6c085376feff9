// The deck view as the main window installs it, over the engine's player.
#include "ui/main/install_decks_view.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "ui/decks/deck_panel.h"
#include "ui/decks/deck_panel_registry.h"
#include "ui/decks/decks_test_support.h"
#include "ui/keys/key_event_filter.h"  // App destroys its filter
#include "ui/main/app_record.h"

namespace {

using InstallDecksViewTest = decks_test::PlayerFixture;

// What the main window gets from the installed factory: the view at its
// place, laid out for the client area's width.
TEST_F(InstallDecksViewTest, FactoryMakesTheViewAtTheClientAreasWidth) {
  ui::InstallDecksView();
  ASSERT_TRUE(ui::Components().createDecksView);
  QWidget client;
  client.resize(1224, 600);
  App app;
  std::unique_ptr<ui::DecksViewInterface> view = ui::Components().createDecksView(app, &client);
  ui::Components().createDecksView = nullptr;
  ASSERT_TRUE(view && view->Window());
  EXPECT_EQ(view->Window()->parentWidget(), &client);
  EXPECT_EQ(view->Window()->geometry(), QRect(0, 0, 1224, 125));
  // Laid out at 612, not anchored from another width: t = trunc(617 x 0.33f)
  // = 203, so the waveform ends at 612 - 203 - 5.
  EXPECT_EQ(ui::DeckAPanel->WaveformWindow()->geometry(), QRect(5, 5, 404 - 5, 100));
  view->RefreshDeckA();
  view->RefreshDeckB();
  EXPECT_EQ(ui::DeckBPanel->textLine(0).text(), "B: 0:00.000 / 0:00");
}

}  // namespace
