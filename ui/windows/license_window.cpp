/*
 * Shows the license text in a dialog built afresh for each opening. LicenseWindow holds the dialog
 * in its slot, which either focuses the open one or shows a new one. The dialog restores its
 * position while being constructed and writes it back at shutdown.
 */
#include "ui/windows/license_window.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "pluginhost/program_state.h"
#include "ui/kit/control_id.h"
#include "ui/kit/window_settings.h"
#include "ui/windows/text_file.h"

namespace ui {
namespace windows {

namespace {
constexpr int kDefaultX = 0;
constexpr int kDefaultY = 50;
// The size is fixed at each opening; only the position comes from the settings.
constexpr int kOuterWidth = 400;
constexpr int kOuterHeight = 400;
}  // namespace

class LicenseDialog : public ToolWindow {
 public:
  explicit LicenseDialog(QWidget* owner) : ToolWindow(owner) {
    setWindowTitle(QStringLiteral("Bransomelle license"));

    auto* text = new QPlainTextEdit(this);
    SetControlId(text, kLicenseTextControlId);
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    text->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);

    PlaceWindowFrame(
        this, QRect(ReadSetting(kWindowSection, "license_wnd_x", kDefaultX),
                    ReadSetting(kWindowSection, "license_wnd_y", kDefaultY), kOuterWidth, kOuterHeight));

    // The name is appended without a separator, so ProgramFolder() has to end in one.
    text->setPlainText(ReadShippedTextFile(program::ProgramFolder() + "license.txt"));
    text->moveCursor(QTextCursor::Start);  // nothing selected
    text->setFocus();
  }
  // Called from this destructor because in the base class's one a virtual call would no longer
  // reach this OnShutDown.
  ~LicenseDialog() override { ShutDownOnce(); }

 protected:
  void OnShutDown() override {
    const QRect frame = WindowFrame(this);
    WriteWindowPosition(kWindowSection, "license_wnd_x", "license_wnd_y", frame.topLeft());
  }
};

}  // namespace windows

// Defined here, where LicenseDialog is a complete type; the header only declares its name.
LicenseWindow::LicenseWindow() = default;
LicenseWindow::~LicenseWindow() = default;

void LicenseWindow::Open(QWidget* owner) {
  if (slot_.FocusIfOpen()) return;
  slot_.Show(new windows::LicenseDialog(owner));
}

void LicenseWindow::Close() { slot_.Close(); }

QWidget* LicenseWindow::window() const { return slot_.get(); }

}  // namespace ui
