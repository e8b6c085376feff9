/*
 * Offers a choice of the playlist's two colours and shows them as painted swatches. Button clicks
 * go to OnCommand, which stores the colour in the record, queues it as a pending setting and asks
 * for a repaint of the swatch; paintEvent then draws from the record. The record outlives the
 * page, but its two colours are read from the settings again each time a page is built.
 */
#include "ui/preferences/general_page.h"

#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/dialog_units.h"
#include "ui/preferences/pending_settings.h"
#include "ui/preferences/preference_settings.h"

namespace prefs {
namespace {

// Takes 0xRRGGBB apart and ignores the top byte: 0xD2D2D2 gives 210 for each channel.
QColor OpaqueColor(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The label stays hidden and serves only as a placeholder: paintEvent fills its rectangle on the
// page itself. The background one, at 18, 45, 97 by 4 units, covers 27, 73, 145 by 6 pixels.
void AddSwatchMark(QWidget* page, int id, int x, int y, int width, int height) {
  auto* mark = new QLabel(page);
  SetControlId(mark, id);
  mark->setGeometry(DuRect(x, y, width, height));
  mark->hide();
}

}  // namespace

GeneralPageDialog::GeneralPageDialog(QWidget* parent, GeneralPage* record)
    : PageDialog(parent, &record->window), record_(record) {
  AddLabel(this, "GENERAL SETTINGS", 4, 4);
  struct ButtonSpec {
    int id;
    const char* text;
    int x, y, width;
  };
  for (const ButtonSpec& spec : {ButtonSpec{kChooseBackgroundColorId, "Choose background color", 18, 25, 98},
                                 ButtonSpec{kChooseTextColorId, "Choose font color", 141, 25, 97},
                                 ButtonSpec{kSetDefaultColorsId, "Set default colors", 18, 55, 221}}) {
    QPushButton* button = AddButton(this, spec.id, spec.text, spec.x, spec.y, spec.width, 14);
    // Copied because spec refers to a list element that is gone by the time of a click.
    const int id = spec.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  }
  AddSwatchMark(this, kBackgroundSwatchId, 18, 45, 97, 4);
  AddSwatchMark(this, kTextSwatchId, 141, 45, 97, 4);
  Init();
}

void GeneralPageDialog::Init() {
  record_->backgroundColor =
      static_cast<uint32_t>(ReadPreferenceInt("pl_bg_color", kDefaultPlaylistBackgroundRgb));
  record_->textColor = static_cast<uint32_t>(ReadPreferenceInt("pl_txt_color", kDefaultPlaylistTextRgb));
}

void GeneralPageDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (QWidget* mark = FindControl(this, kBackgroundSwatchId)) {
    painter.fillRect(mark->geometry(), OpaqueColor(record_->backgroundColor));
  }
  if (QWidget* mark = FindControl(this, kTextSwatchId)) {
    painter.fillRect(mark->geometry(), OpaqueColor(record_->textColor));
  }
}

void GeneralPageDialog::RedrawSwatch(int swatchId) {
  if (QWidget* mark = FindControl(this, swatchId)) update(mark->geometry());
}

void GeneralPageDialog::OnCommand(int id) {
  if (id == kChooseBackgroundColorId || id == kChooseTextColorId) {
    const bool background = id == kChooseBackgroundColorId;
    // The chooser runs a nested loop; the page may be gone when it returns.
    QPointer<GeneralPageDialog> self(this);
    // Taken beforehand, as members are out of reach once the page is gone; the choice is then
    // still stored and queued.
    GeneralPage* record = record_;
    std::optional<uint32_t> chosen = ColorChoosers().ChooseColor(this, 0x000000, record->customColors);
    if (!chosen) return;
    const uint32_t rgb = *chosen & 0xFFFFFF;
    (background ? record->backgroundColor : record->textColor) = rgb;
    QueueSetting(background ? "pl_bg_color" : "pl_txt_color", static_cast<int>(rgb));
    if (self) RedrawSwatch(background ? kBackgroundSwatchId : kTextSwatchId);
  } else if (id == kSetDefaultColorsId) {
    // Both colours are queued even if they did not change, and reach the file only when the queue
    // is flushed.
    record_->backgroundColor = kDefaultPlaylistBackgroundRgb;
    record_->textColor = kDefaultPlaylistTextRgb;
    QueueSetting("pl_bg_color", static_cast<int>(kDefaultPlaylistBackgroundRgb));
    QueueSetting("pl_txt_color", static_cast<int>(kDefaultPlaylistTextRgb));
    RedrawSwatch(kBackgroundSwatchId);
    RedrawSwatch(kTextSwatchId);
  }
}

}  // namespace prefs
