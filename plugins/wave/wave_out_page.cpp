#include "wave/wave_out_page.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "platform/ini_file.h"
#include "wave/wave_module.h"
#include "wave/wave_settings.h"

namespace {

// Dialog units to pixels with the base units of an 8-point dialog font.
constexpr int DuX(int du) { return du * 6 / 4; }
constexpr int DuY(int du) { return du * 13 / 8; }

constexpr int kPageWidthDu = 259;
constexpr int kPageHeightDu = 204;

struct ControlPlace {
  int x, y, width, height;  // dialog units
};

// A control's height in its template is the closed box's plus, for a combo
// box, its drop-down list; Qt sizes the list itself, so the box keeps its own
// natural height, and a text keeps at least the height its font needs.
void Place(QWidget* control, ControlPlace place, bool naturalHeight) {
  const int height = naturalHeight ? control->sizeHint().height()
                                   : std::max(DuY(place.height), control->sizeHint().height());
  control->setGeometry(DuX(place.x), DuY(place.y), DuX(place.width), height);
}

QComboBox* NewList(QWidget* page, int id, ControlPlace place) {
  auto* list = new QComboBox(page);
  list->setObjectName(QString::number(id));
  list->setFocusPolicy(Qt::StrongFocus);
  Place(list, place, true);
  return list;
}

void NewText(QWidget* page, const char* text, ControlPlace place) {
  auto* label = new QLabel(QString::fromUtf8(text), page);
  Place(label, place, false);
}

}  // namespace

WaveOutPage::WaveOutPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(kWaveOutPageId));
  resize(DuX(kPageWidthDu), DuY(kPageHeightDu));
  // The page's choices reach the file on a thread of the settings' own, as
  // the host's settings do: a pick in a list never waits for the disk's
  // syncs. The plug-in has a settings store of its own (see ini_file.h).
  platform::SetIniWriteBehind(true);
  settings_ = std::make_unique<IniFile>(WaveSettingsFilePath());
  devices_ = std::make_unique<WaveOutDevice>();
  devices_->Enumerate();
  BuildControls();
  FillOutputDevices();
  FillAudioFormats();
  // activated, not currentIndexChanged: only the user's choices are written,
  // never the selection the page makes from the file.
  connect(outputDeviceList_, &QComboBox::activated, this, &WaveOutPage::OutputDeviceChosen);
  connect(audioFormatList_, &QComboBox::activated, this, &WaveOutPage::AudioFormatChosen);
}

WaveOutPage::~WaveOutPage() = default;

void WaveOutPage::BuildControls() {
  // Created in the template's order, which is also the tab order.
  outputDeviceList_ = NewList(this, kOutputDeviceListId, {75, 20, 164, 30});
  NewText(this, "Output device:", {25, 22, 50, 8});
  NewText(this, "Audio format:", {29, 39, 45, 8});
  audioFormatList_ = NewList(this, kAudioFormatListId, {75, 36, 164, 30});
  NewText(this, "WAVEOUT SETTINGS", {4, 4, 106, 8});
}

void WaveOutPage::FillOutputDevices() {
  for (const AudioDeviceName& device : devices_->Outputs())
    outputDeviceList_->addItem(QString::fromUtf8(device.name.c_str()), device.index);
  const int stored = settings_->ReadInt(kWaveSection, kOutputDeviceKey, devices_->GetDefaultOutputDevice());
  outputDeviceList_->setCurrentIndex(devices_->OutputRowOf(stored));
}

void WaveOutPage::FillAudioFormats() {
  for (int row = 0; row < kAudioFormatRowCount; ++row)
    audioFormatList_->addItem(QString::fromUtf8(kAudioFormatRows[row].text), row);
  const int bits =
      MapStoredSampleBits(settings_->ReadInt(kWaveSection, kSampleFormatKey, kDefaultSampleBits));
  const int rate = settings_->ReadInt(kWaveSection, kSampleRateKey, kDefaultSampleRate);
  audioFormatList_->setCurrentIndex(AudioFormatRowFor(bits, rate));
}

void WaveOutPage::OutputDeviceChosen(int row) {
  if (row < 0) return;
  settings_->WriteIniInt(kOutputDeviceKey, outputDeviceList_->itemData(row).toInt(), kWaveSection);
}

void WaveOutPage::AudioFormatChosen(int row) {
  if (row < 0) return;
  const AudioFormatRow& format = AudioFormatOfRow(audioFormatList_->itemData(row).toInt());
  settings_->WriteIniInt(kSampleFormatKey, format.bits, kWaveSection);
  settings_->WriteIniInt(kSampleRateKey, format.rate, kWaveSection);
}
