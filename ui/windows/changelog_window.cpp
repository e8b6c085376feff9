/*
 * Shows changelog.txt in a text viewer that fills a tool window. ChangelogWindow creates the
 * dialog on opening; its constructor restores the position and loads the file. Shutdown empties
 * the viewer and saves the position, but not the size.
 */
#include "ui/windows/changelog_window.h"

#include <QVBoxLayout>

#include "pluginhost/program_state.h"
#include "ui/kit/control_id.h"
#include "ui/kit/window_settings.h"
#include "ui/windows/text_viewer.h"

namespace ui {
namespace windows {

namespace {
constexpr int kDefaultX = 0;
constexpr int kDefaultY = 50;
constexpr int kOuterWidth = 620;
constexpr int kOuterHeight = 505;
}  // namespace

class ChangelogDialog : public ToolWindow {
 public:
  explicit ChangelogDialog(QWidget* owner) : ToolWindow(owner) {
    setWindowTitle(QStringLiteral("Bransomelle changelog"));

    viewer_ = new TextViewer(this);
    SetControlId(viewer_, kChangelogTextControlId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer_);

    PlaceWindowFrame(
        this, QRect(ReadSetting(kWindowSection, "changelog_wnd_x", kDefaultX),
                    ReadSetting(kWindowSection, "changelog_wnd_y", kDefaultY), kOuterWidth, kOuterHeight));

    viewer_->SetOwner(this);
    // The name is appended as it is, so ProgramFolder() has to end with a path separator.
    viewer_->Load(program::ProgramFolder() + "changelog.txt");
    viewer_->setFocus();
  }
  // Must run while this class is still intact, since OnShutDown uses viewer_.
  ~ChangelogDialog() override { ShutDownOnce(); }

 protected:
  void OnShutDown() override {
    viewer_->Clear();
    const QRect frame = WindowFrame(this);
    WriteWindowPosition(kWindowSection, "changelog_wnd_x", "changelog_wnd_y", frame.topLeft());
  }

 private:
  TextViewer* viewer_ = nullptr;
};

}  // namespace windows

ChangelogWindow::ChangelogWindow() = default;
ChangelogWindow::~ChangelogWindow() = default;

void ChangelogWindow::Open(QWidget* owner) {
  // An open window keeps the text it has; the file is read again only after closing and reopening.
  if (slot_.FocusIfOpen()) return;
  slot_.Show(new windows::ChangelogDialog(owner));
}

void ChangelogWindow::Close() { slot_.Close(); }

QWidget* ChangelogWindow::window() const { return slot_.get(); }

}  // namespace ui
