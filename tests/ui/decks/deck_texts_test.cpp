// The panel's texts from deck values.
#include "ui/decks/deck_texts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "support/temp_dir.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DeckTexts, PositionLine) {
  // Times are cut, not rounded: 200.9 s gives 3:20, and 75.5 s gives 1 minute, 15 seconds and 500
  // ms. Negative and NaN inputs read as zero. The infinite and 1e300 rows stop at 2147483647 s,
  // the largest 32-bit int: 35791394 x 60 + 7.
  struct Case {
    char letter;
    double position, length;
    const char* text;
  } cases[] = {
      {'A', 75.5, 200.9, "A: 1:15.500 / 3:20"},
      {'B', 75.5, 200.9, "B: 1:15.500 / 3:20"},
      {'A', 0.0, 0.0, "A: 0:00.000 / 0:00"},
      {'A', -3.0, -1.0, "A: 0:00.000 / 0:00"},
      {'A', kNaN, kNaN, "A: 0:00.000 / 0:00"},
      {'A', -kInf, -kInf, "A: 0:00.000 / 0:00"},
      // Minutes go past 59.
      {'A', 3600.25, 7261.0, "A: 60:00.250 / 121:01"},
      // Huge and infinite times are limited before they become integers.
      {'A', kInf, 1e300, "A: 35791394:07.000 / 35791394:07"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::FormatPositionLine(c.letter, c.position, c.length), c.text)
        << c.position << " / " << c.length;
}

TEST(DeckTexts, FaderCueAndHotCueTexts) {
  EXPECT_EQ(ui::FormatFaderLine(-150.0), "FDR: -inf dB");
  // Within one double epsilon of -150 still reads as silence.
  EXPECT_EQ(ui::FormatFaderLine(std::nextafter(-150.0, 0.0)), "FDR: -inf dB");
  EXPECT_EQ(ui::FormatFaderLine(-149.99), "FDR: -149.99dB");
  // Decibels round to two decimals, unlike the times, which truncate.
  EXPECT_EQ(ui::FormatFaderLine(-3.456), "FDR: -3.46dB");
  EXPECT_EQ(ui::FormatFaderLine(0.0), "FDR: 0.00dB");
  EXPECT_EQ(ui::FormatFaderLine(-10.0), "FDR: -10.00dB");
  // Held to the 127 bytes of the other texts, not left empty.
  const std::string huge = ui::FormatFaderLine(1e300);
  // In fixed notation 1e300 has over 300 digits, so the text is cut at its end and keeps its
  // prefix and leading digit.
  EXPECT_EQ(huge.size(), 127u);
  EXPECT_EQ(huge.substr(0, 6), "FDR: 1");

  EXPECT_EQ(ui::FormatCuePointLine(0.25), "CP: 0:00.250");
  EXPECT_EQ(ui::FormatCuePointLine(0.0), "CP: 0:00.000");
  EXPECT_EQ(ui::FormatHotCueLabel(1, 10.5), "HC1: 0:10.500");
  EXPECT_EQ(ui::FormatHotCueLabel(3, 62.0), "HC3: 1:02.000");
}

TEST(DeckTexts, TimeSplitTruncates) {
  // Rounding to milliseconds would give 60.000 here; truncating each part keeps the seconds below
  // 60.
  const ui::TimeParts parts = ui::SplitTime(59.9999);
  EXPECT_EQ(parts.minutes, 0);
  EXPECT_EQ(parts.seconds, 59);
  EXPECT_EQ(parts.milliseconds, 999);
  EXPECT_EQ(ui::SplitLength(119.99).seconds, 59);
  EXPECT_EQ(ui::SplitLength(119.99).minutes, 1);
}

// A desktop with a decimal comma still reads "-3.46dB".
TEST(DeckTexts, FaderTextIgnoresTheLocale) {
  testsupport::TempDir localeDir;
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + localeDir.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no de_DE locale can be built here";
  // Must be set before setlocale, which looks here for the locale just built.
  setenv("LOCPATH", localeDir.path().c_str(), 1);
  // Copied into a string because a later setlocale call may overwrite the returned buffer.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    // A failed setlocale changes nothing, so only the variable needs undoing.
    unsetenv("LOCPATH");
    GTEST_SKIP() << "the de_DE locale does not load";
  }
  // Shows that the comma locale was really active; without it the fader check could pass for the
  // wrong reason.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.2f", 1.5);
  const std::string fader = ui::FormatFaderLine(-3.456);
  // The locale is process-wide, so it is restored before the checks and later tests.
  std::setlocale(LC_NUMERIC, previous.c_str());
  unsetenv("LOCPATH");
  EXPECT_STREQ(probe, "1,50") << "the locale has a decimal comma";
  EXPECT_EQ(fader, "FDR: -3.46dB");
}

}  // namespace
