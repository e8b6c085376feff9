/*
 * Hands out the colour chooser in use: the installed one, or a QColorDialog wrapper created on
 * first use. The wrapper converts between packed integers and QColor and copies the custom colours
 * into Qt and back.
 */
#include "ui/preferences/color_chooser.h"

#include <QColor>
#include <QColorDialog>
#include <QPointer>

namespace prefs {
namespace {

// Drops the top byte: 0x336699 becomes 51, 102, 153.
QColor ToQColor(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
uint32_t FromQColor(const QColor& color) {
  return (static_cast<uint32_t>(color.red()) << 16) | (static_cast<uint32_t>(color.green()) << 8) |
         static_cast<uint32_t>(color.blue());
}

class QtColorChooser : public ColorChooser {
 public:
  std::optional<uint32_t> ChooseColor(QWidget* owner, uint32_t initialRgb,
                                      CustomColors& customColors) override {
    // Qt keeps one set of custom colours for all its choosers; ours are
    // loaded into it for the visit and read back afterwards.
    for (int i = 0; i < static_cast<int>(customColors.size()); ++i) {
      QColorDialog::setCustomColor(i, ToQColor(customColors[i]));
    }
    // exec() runs a nested event loop in which the owner, and the dialog with it, may be
    // destroyed. The QPointer is then null, so no colour is read and the delete does nothing.
    QPointer<QColorDialog> dialog = new QColorDialog(ToQColor(initialRgb), owner);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    std::optional<uint32_t> chosen;
    if (dialog && accepted) chosen = FromQColor(dialog->selectedColor());
    delete dialog;
    // Runs after a cancel too.
    for (int i = 0; i < static_cast<int>(customColors.size()); ++i) {
      customColors[i] = FromQColor(QColorDialog::customColor(i));
    }
    return chosen;
  }
};

ColorChooser* g_installed = nullptr;

}  // namespace

ColorChooser& ColorChoosers() {
  static QtColorChooser qtChooser;
  return g_installed ? *g_installed : qtChooser;
}

void SetColorChooser(ColorChooser* chooser) { g_installed = chooser; }

}  // namespace prefs
