/*
 * Builds the page's controls, shows the stored settings in them and reports later changes. The
 * constructor creates the controls under their ids, then Init() finds them by id, selects the
 * stored values and connects the signals. The audio system is stored by name through
 * WritePreferenceString(), while the other three settings go through QueueSetting() as integers.
 */
#include "ui/preferences/audio_system_page.h"

#include <QComboBox>
#include <QLineEdit>

#include "pluginhost/registries.h"
#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/page_tree.h"
#include "ui/preferences/pending_settings.h"
#include "ui/preferences/preference_settings.h"

namespace prefs {
namespace {

// The number beside each text is the item data stored as the setting, so it has to stay the same
// if the texts or their order change.
const DropDownItems kResamplerItems = {{"16pt sinc", 16},   {"64pt sinc (default)", 64}, {"192pt sinc", 192},
                                       {"384pt sinc", 384}, {"512pt sinc", 512},         {"768pt sinc", 768}};
const DropDownItems kAntidoteItems = {{"16-bit integer", 0},
                                      {"24-bit integer", 1},
                                      {"32-bit integer", 2},
                                      {"32-bit floating-point", 3},
                                      {"64-bit floating-point", 4}};

// count advances only for audio devices, so it equals the item's position in the list and selected
// can serve as an index.
void FillAudioSystemList(QComboBox* list) {
  const std::string current = "audio_device:" + ReadAudioSystemName();
  int count = 0;
  int selected = -1;
  for (const pluginhost::PluginItem& item : pluginhost::PluginItems()) {
    if (!IsAudioDeviceItemName(item.name)) continue;
    list->addItem(QString::fromStdString(AudioSystemNameOf(item.name)), count);
    if (item.name == current) selected = count;
    ++count;
  }
  // Qt selects the first item added to an empty list; -1 undoes that when the stored system is not
  // among the items.
  list->setCurrentIndex(selected);
}

}  // namespace

AudioSystemPageDialog::AudioSystemPageDialog(QWidget* parent, AudioSystemPage* record)
    : PageDialog(parent, &record->window) {
  AddLabel(this, "AUDIO SYSTEM SETTINGS", 4, 4);
  AddLabel(this, "Audio system:", 4, 22);
  AddDropDown(this, kAudioSystemListId, {}, 69, 20, 164);
  AddLabel(this, "Resampler mode:", 4, 47);
  AddDropDown(this, kResamplerListId, kResamplerItems, 80, 45, 114);
  AddLabel(this, "Antidote bit depth:", 4, 65);
  AddDropDown(this, kAntidoteListId, kAntidoteItems, 80, 63, 114);
  AddLabel(this, "Seek step (ms):", 4, 84);
  AddNumberField(this, kSeekStepFieldId, 80, 81, 40, 14);
  AddLabel(this, "(default: 100)", 124, 84);
  // Comes last because Init() uses the controls found by id without checking for null.
  Init();
}

void AudioSystemPageDialog::Init() {
  auto* systems = FindControlAs<QComboBox>(this, kAudioSystemListId);
  auto* resampler = FindControlAs<QComboBox>(this, kResamplerListId);
  auto* antidote = FindControlAs<QComboBox>(this, kAntidoteListId);
  auto* seekStep = FindControlAs<QLineEdit>(this, kSeekStepFieldId);

  FillAudioSystemList(systems);
  const int sinc = ReadPreferenceInt("resampler_sinc", 64);
  // A stored value that is not on offer, such as 100, shows as 64. As the signals are not
  // connected yet, this fallback is not queued.
  if (!SelectItemByData(resampler, sinc)) SelectItemByData(resampler, 64);
  if (!SelectItemByData(antidote, ReadPreferenceInt("antidote", 0))) SelectItemByData(antidote, 0);

  // The lists report only the user's choices; the edit reports every change,
  // so the shown seek step is queued as the page opens, like the number
  // fields of the other pages.
  connect(systems, &QComboBox::currentIndexChanged, this, [systems](int index) {
    if (index >= 0) WritePreferenceString("audio_system_name", systems->currentText().toStdString());
  });
  // Queues the item data, so the third entry gives 192 and not its index 2.
  connect(resampler, &QComboBox::currentIndexChanged, this,
          [resampler] { QueueSetting("resampler_sinc", SelectedItemData(resampler)); });
  connect(antidote, &QComboBox::currentIndexChanged, this,
          [antidote] { QueueSetting("antidote", SelectedItemData(antidote)); });
  // An emptied field queues 0.
  connect(seekStep, &QLineEdit::textChanged, this,
          [seekStep] { QueueSetting("seek_step", NumberFieldValue(seekStep)); });
  // Has to follow the connect above, or the shown value would not be queued.
  seekStep->setText(QString::number(ReadPreferenceInt("seek_step", 100)));
}

}  // namespace prefs
