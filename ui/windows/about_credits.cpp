/*
 * Holds the credit table and computes, tick by tick, which rows are visible and where.
 * LayoutCredits places the rows for a scroll offset and reports where the last one ends;
 * CreditsAnimation::Advance takes that bottom and moves the offset or the fade for the next tick.
 * BlankRows supplies the empty rows, the last of which marks where the wider spaced closing lines
 * begin.
 */
#include "ui/windows/about_credits.h"

#include <cstring>
#include <string>
#include <vector>

#include "ui/kit/build_values.h"

namespace ui::windows {
namespace {

// The rows that tell the build, with the version box's values.
const std::string& VersionRow() {
  // The table keeps only the c_str() pointer, so the string is static; building it inside the
  // function has it ready when the table is initialized.
  static const std::string row = std::string("Version ") + ProductVersion();
  return row;
}
const std::string& BuildRow() {
  static const std::string row = std::string("Built ") + BuildTimestamp();
  return row;
}
const std::string& RevisionRow() {
  static const std::string row = std::string("Revision ") + SourceRevision();
  return row;
}

const CreditRow kCredits[] = {
    {"Bransomelle", "Bransomelle: mind the crossfade"},
    {VersionRow().c_str(), nullptr},
    {BuildRow().c_str(), nullptr},
    {RevisionRow().c_str(), nullptr},
    {"", nullptr},
    {"Design and programming:", nullptr},
    {"The Bransomelle developers", "who would rather be mixing right now"},
    {"", nullptr},
    {"Qt:", nullptr},
    {"The Qt Company Ltd. and the Qt Project contributors", nullptr},
    {"", nullptr},
    {"FFmpeg:", nullptr},
    {"Fabrice Bellard and the FFmpeg developers", nullptr},
    {"", nullptr},
    {"PortAudio:", nullptr},
    {"Ross Bencina, Phil Burk and the PortAudio community", nullptr},
    {"", nullptr},
    {"SoundTouch:", nullptr},
    {"Olli Parviainen", nullptr},
    {"", nullptr},
    {"libebur128:", nullptr},
    {"Jan Kokem\xC3\xBCller", nullptr},
    {"", nullptr},
    {"minizip:", nullptr},
    {"Gilles Vollant and Mathias Svensson", nullptr},
    {"", nullptr},
    {"zlib:", nullptr},
    {"Jean-loup Gailly and Mark Adler", nullptr},
    {"", nullptr},
    {"libpng:", nullptr},
    {"The PNG Reference Library Authors", nullptr},
    {"", nullptr},
    {"libjpeg-turbo:", nullptr},
    {"D. R. Commander and the Independent JPEG Group", nullptr},
    {"", nullptr},
    {"OpenSSL:", nullptr},
    {"The OpenSSL Project Authors", nullptr},
    {"", nullptr},
    {"Liberation fonts:", nullptr},
    {"Red Hat, Inc.", nullptr},
    {"", nullptr},
    {"Thanks to:", nullptr},
    {"everyone who tried the decks and sent a report", nullptr},
    {"", nullptr},
    {"Reports and questions: see documentation.txt", nullptr},
    {"", nullptr},
    {"Bransomelle", "Bransomelle: mind the crossfade"},
    {"Copyright \xC2\xA9 the Bransomelle developers. All rights reserved.", nullptr},
};

constexpr int kBandTop = -16;
constexpr int kRowPitch = 16;
constexpr int kWideRowPitch = 32;
constexpr int kGroupGap = 32;
constexpr int kFinalGap = 150;
constexpr int kLayoutStart = 178;
constexpr int kFastFadeFrom = 220;
constexpr int kFastFadeStep = 20;
constexpr int kRestartOffset = -32;

}  // namespace

std::span<const CreditRow> Credits() { return kCredits; }

std::vector<int> BlankRows(std::span<const CreditRow> rows) {
  std::vector<int> blank;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].text[0] == '\0') blank.push_back(static_cast<int>(i));
  }
  return blank;
}

CreditsLayout LayoutCredits(std::span<const CreditRow> rows, const std::vector<int>& blankRows,
                            int scrollOffset, int centreX, bool ctrlHeld,
                            const std::function<TextExtent(const char*)>& measure) {
  // With no empty row this is -1, so every row gets the wide pitch.
  const int lastBlank = blankRows.empty() ? -1 : blankRows.back();
  CreditsLayout layout;
  // y steps before a row is placed. At offset 0 the first row lands at 178 + 16 = 194, already
  // inside the band.
  int y = kLayoutStart - scrollOffset;
  layout.rememberedBottom = y + kCreditsHeight;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const CreditRow& row = rows[i];
    const int before = y;
    if (row.text[0] == '\0') {
      y += (i == lastBlank) ? kFinalGap : kGroupGap;
      // Rows that are not drawn shift the bottom by their own step, so it follows the layout to
      // the last row without measuring them.
      layout.rememberedBottom += y - before;
      continue;
    }
    y += (i < lastBlank) ? kRowPitch : kWideRowPitch;
    if (y >= kBandTop && y <= kCreditsHeight) {
      // The chosen text is the one measured, so the Ctrl text is centred by its own width.
      const char* text = (ctrlHeld && row.ctrlText) ? row.ctrlText : row.text;
      const TextExtent extent = measure(text);
      layout.drawn.push_back(DrawnCredit{i, text, centreX - extent.width / 2, y, extent});
      layout.rememberedBottom = y + extent.height;
    } else {
      layout.rememberedBottom += y - before;
    }
  }
  return layout;
}

void CreditsAnimation::Advance(int rememberedBottom) {
  if (firstTick) {
    firstTick = false;
    // Taken on the first tick, when the offset is still 0, so it is the offset that brings the
    // last row's bottom to the middle of the band. A bottom of 1000 gives 1000 - 105 = 895, and
    // fading starts once the offset is 896.
    restartThreshold = rememberedBottom - kCreditsHeight / 2;
  }
  if (scrollOffset > restartThreshold) {
    // The offset stands still during the fade. Alpha falls by 1 from 255 to 220 in 35 ticks, then
    // by 20 to 0 in 11 more.
    textAlpha -= (textAlpha > kFastFadeFrom) ? 1 : kFastFadeStep;
    if (textAlpha <= 0) {
      textAlpha = 255;
      // The first row then lands at 178 + 32 + 16 = 226, below the 210-pixel band, so the credits
      // scroll in from outside. The threshold is kept.
      scrollOffset = kRestartOffset;
    }
  } else {
    ++scrollOffset;
  }
}

}  // namespace ui::windows
