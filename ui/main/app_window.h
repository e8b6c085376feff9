#pragma once
// The App's side of the main window: its initialisation, the handlers of its
// events and the process-wide objects that live as long as it does.
#include "ui/main/main_window.h"

struct App;

namespace ui {

class KeyMap;
class ThemeArchive;

// The section of the settings file that holds the main window's geometry.
constexpr const char* kGeometrySection = "bransomelle";

// The events of the App's main window, each handled by the App.
MainWindowEvents MainWindowEventsFor(App& app);

// Runs the main window's initialisation, in its order: file tasks, title,
// key map, theme, player, audio system, deck view, playlist panel, sizer,
// menu, geometry, showing, timers.
void MainWindowInit(App& app);

// The process-wide objects of the main window's life; null outside it.
const KeyMap* TheKeyMap();
const ThemeArchive* TheThemeArchive();
void FreeKeyMap();
void FreeThemeArchive();

}  // namespace ui
