#pragma once
// Menu 155, the main window's menu: four popups with their items, captions
// (the text after the tab is a key hint; the keys themselves are bound by the
// keyboard dispatcher), identifiers and greyed labels.
#include <span>

class QAction;
class QMenuBar;
class QWidget;

namespace ui {

struct MenuItem {
  int id;               // 0 for a separator
  const char* caption;  // null for a separator
  bool greyed;
};

struct MenuPopup {
  const char* caption;
  std::span<const MenuItem> items;
};

std::span<const MenuPopup> MainMenu();

// Builds the menu bar; each item's action carries its identifier as data.
QMenuBar* BuildMainMenuBar(QWidget* parent);
// The action of an identifier, or null.
QAction* FindMenuAction(QMenuBar* menuBar, int id);

}  // namespace ui
