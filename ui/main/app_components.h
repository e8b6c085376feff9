#pragma once
// The parts of the main window that other windows of the program supply: the
// deck view and the playlist panel placed in its client area, the file
// tasks with their progress window, and the windows it opens. A part that is
// not installed leaves its place empty and its commands do nothing.
#include <functional>
#include <memory>

#include "ui/kit/panel_interfaces.h"

class QDialog;
class QWidget;
struct App;

namespace ui {

class EngineControl;

struct AppComponents {
  // Null: the program's engine.
  EngineControl* engine = nullptr;
  std::function<std::unique_ptr<FileTasksInterface>()> createFileTasks;
  std::function<QDialog*(App& app, QWidget* owner)> createFileTasksProgress;
  std::function<std::unique_ptr<DecksViewInterface>(App& app, QWidget* parent)> createDecksView;
  std::function<std::unique_ptr<PlaylistPanelInterface>(App& app, QWidget* parent)> createPlaylistPanel;
  // The modeless windows: created with the main window as owner, shown by
  // the main window.
  using WindowFactory = std::function<QWidget*(App& app, QWidget* owner)>;
  WindowFactory createFind;
};

// Read by CreateApp and the main window's initialisation; fill it before.
AppComponents& Components();

}  // namespace ui
