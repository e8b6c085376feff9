#pragma once
// Puts the deck view into the main window: the main window's initialisation
// then makes it across the top of its client area and its timer 1900
// refreshes both panels. Call before the main window is created.
namespace ui {

void InstallDecksView();

}  // namespace ui
