#pragma once
// The colour chooser of the general page, behind an interface so that tests
// can answer in the user's place. Colours are 0xRRGGBB.
#include <array>
#include <cstdint>
#include <optional>

class QWidget;

namespace prefs {

using CustomColors = std::array<uint32_t, 16>;

class ColorChooser {
 public:
  virtual ~ColorChooser() {}
  // Shows a modal chooser owned by owner, starting at initialRgb, with its
  // custom-colour panel open and filled from customColors, which it updates
  // with the user's changes. The chosen colour, or nothing when cancelled.
  virtual std::optional<uint32_t> ChooseColor(QWidget* owner, uint32_t initialRgb,
                                              CustomColors& customColors) = 0;
};

// The installed chooser, else the one over QColorDialog.
ColorChooser& ColorChoosers();
// Installs a chooser (not owned); null restores the Qt one.
void SetColorChooser(ColorChooser* chooser);

}  // namespace prefs
