#pragma once
// The texts of a deck panel, formatted from copied deck values. Numbers are
// written with a decimal point whatever the process's locale, so the panel
// reads the same on every desktop.
#include <string>

namespace ui {

// A time split for display. Zero, negative and not-a-number times give all
// zeros; minutes are not limited to 59.
struct TimeParts {
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
};

// m:ss.mmm of a time in seconds.
TimeParts SplitTime(double seconds);
// m:ss of a length in seconds (milliseconds always 0).
TimeParts SplitLength(double seconds);

// "A: 1:15.500 / 3:20": the letter, the position and the length.
std::string FormatPositionLine(char deckLetter, double position, double length);
// "FDR: -inf dB" for silence (-150 dB), else "FDR: -3.46dB".
std::string FormatFaderLine(double faderDb);
// "CP: 0:00.250".
std::string FormatCuePointLine(double cuePoint);
// "HC3: 1:02.000".
std::string FormatHotCueLabel(int number, double seconds);

}  // namespace ui
