#include "ui/decks/deck_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/fader.h"
#include "engine/tolerance.h"

namespace ui {

namespace {

// Whole seconds of a positive time. Limited in floating point first, so that
// an infinite or absurdly large position converts to a defined integer.
int WholeSeconds(double seconds) {
  constexpr double kMaxWholeSeconds = INT32_MAX;
  return static_cast<int>(std::trunc(std::min(seconds, kMaxWholeSeconds)));
}

// The longest text a line or label takes, as its 128-byte buffer allows.
constexpr size_t kMaxTextBytes = 127;

}  // namespace

TimeParts SplitTime(double seconds) {
  TimeParts parts;
  if (!(seconds > 0)) return parts;
  const int whole = WholeSeconds(seconds);
  parts.minutes = whole / 60;
  parts.seconds = whole % 60;
  // Below 1000 for any finite time; an infinite one was limited above and
  // leaves no fraction.
  const double fraction = std::isfinite(seconds) ? seconds - whole : 0.0;
  parts.milliseconds = static_cast<int>(std::trunc(std::clamp(fraction, 0.0, 1.0) * 1000));
  if (parts.milliseconds > 999) parts.milliseconds = 999;
  return parts;
}

TimeParts SplitLength(double seconds) {
  TimeParts parts;
  if (!(seconds > 0)) return parts;
  const int whole = WholeSeconds(seconds);
  parts.minutes = whole / 60;
  parts.seconds = whole % 60;
  return parts;
}

std::string FormatPositionLine(char deckLetter, double position, double length) {
  const TimeParts at = SplitTime(position);
  const TimeParts of = SplitLength(length);
  char text[64];
  std::snprintf(text, sizeof text, "%c: %01d:%02d.%03d / %01d:%02d", deckLetter, at.minutes, at.seconds,
                at.milliseconds, of.minutes, of.seconds);
  return text;
}

std::string FormatFaderLine(double faderDb) {
  if (engine::IsNearlyEqual(faderDb, engine::kSilenceDb)) return "FDR: -inf dB";
  // to_chars formats like the "C" locale: "-3.46", never "-3,46". Room for
  // the widest double; the text is then held to 127 bytes like the others.
  char number[400];
  const auto result = std::to_chars(number, number + sizeof number, faderDb, std::chars_format::fixed, 2);
  std::string text = "FDR: ";
  text.append(number, result.ec == std::errc() ? result.ptr : number);
  text += "dB";
  if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
  return text;
}

std::string FormatCuePointLine(double cuePoint) {
  const TimeParts at = SplitTime(cuePoint);
  char text[128];
  std::snprintf(text, sizeof text, "CP: %01d:%02d.%03d", at.minutes, at.seconds, at.milliseconds);
  return text;
}

std::string FormatHotCueLabel(int number, double seconds) {
  const TimeParts at = SplitTime(seconds);
  char text[128];
  std::snprintf(text, sizeof text, "HC%d: %01d:%02d.%03d", number, at.minutes, at.seconds, at.milliseconds);
  return text;
}

}  // namespace ui
