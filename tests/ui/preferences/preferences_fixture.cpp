/*
 * Builds the surroundings of the preferences tests: a temporary settings file, a scripted colour
 * chooser, and an engine and plug-in pages that log their calls. SetUp hooks these into
 * program-wide state before a test opens the window, and TearDown closes the window while they are
 * still alive, then unhooks them. Tests can look at a setting in two places: Read sees the file,
 * Queued sees what waits for OK or Apply.
 */
#include "preferences_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/ini_file.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"
#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/pending_settings.h"

namespace prefstest {
namespace {

// The slot number indexes this table and the two factory tables below alike, so it must be 0 to 2
// and the three must stay in step.
const char* const kAudioSystemNames[] = {"WaveOut", "Jack", "Pulse"};

AudioDevice* NoDevice() { return nullptr; }
// The caller owns the new object; the live count shows whether it was deleted.
AudioProperties* MakeProperties() { return new FakeAudioProperties; }
const AudioDeviceFactory kDevices[3] = {{&NoDevice}, {&NoDevice}, {&NoDevice}};
const AudioPropertiesFactory kProperties[3] = {{&MakeProperties}, {&MakeProperties}, {&MakeProperties}};
const AudioDeviceFactory kMediaLibrary = {&NoDevice};

}  // namespace

// The callbacks hold a pointer to this engine, so it must stay in place for as long as the window
// may call them.
prefs::PreferencesHost FakeEngine::Host() {
  prefs::PreferencesHost host;
  host.isAnyDeckBusy = [this] { return deckBusy; };
  host.ejectBothDecks = [this] { calls.push_back("eject"); };
  host.stopAndEjectBothDecks = [this] {
    calls.push_back("stop+eject");
    // Makes the next isAnyDeckBusy call answer "idle"; a plain eject leaves the flag alone.
    deckBusy = false;
  };
  host.isAudioSystemRunning = [this] { return audioRunning; };
  host.startAudioSystem = [this] {
    calls.push_back("start");
    audioRunning = true;
    // Runs after the call is logged and the flag is set, so a test's callback sees the system as
    // already running.
    if (onStart) onStart();
  };
  host.stopAudioSystem = [this] {
    calls.push_back("stop");
    audioRunning = false;
  };
  host.applyPlaylistColors = [this](uint32_t background, uint32_t text) {
    calls.push_back("colors");
    appliedBackground = background;
    appliedText = text;
  };
  return host;
}

std::optional<uint32_t> ScriptedChooser::ChooseColor(QWidget*, uint32_t initialRgb,
                                                     prefs::CustomColors& customColors) {
  // Logged before the custom colours are replaced, so the log holds what the chooser was handed.
  calls.push_back({initialRgb, customColors});
  if (!customsToLeave.empty()) {
    customColors = customsToLeave.front();
    customsToLeave.pop_front();
  }
  // A queued nullopt cancels one call; an empty queue cancels this and the following ones.
  if (answers.empty()) return std::nullopt;
  std::optional<uint32_t> answer = answers.front();
  answers.pop_front();
  return answer;
}

int FakeAudioProperties::live = 0;
std::vector<FakeAudioProperties::Shown> FakeAudioProperties::shown;

FakeAudioProperties::~FakeAudioProperties() {
  --live;
  // The window may have deleted the page already as its child. The QPointer is null then, and
  // nothing is deleted twice.
  delete page_;
}

// Logs each call, but builds the page just once; a repeated call moves the focus to it.
void FakeAudioProperties::Show(void* parent, int x, int y) {
  shown.push_back({parent, x, y});
  if (page_) {
    page_->setFocus();
    return;
  }
  page_ = new QWidget(static_cast<QWidget*>(parent));
  page_->setObjectName("plugin_page");
  page_->setGeometry(x, y, 120, 80);
  // A child added to a window that is already visible stays hidden until it is shown.
  page_->show();
}

void PreferencesTest::SetUp() {
  dir_ = std::make_unique<testsupport::TempDir>();
  settings_ = std::make_unique<IniFile>(dir_->File("bransomelle.ini"));
  program::SetSettingsFolder(dir_->path() + "/");
  program::SetSettingsFilePath(settings_->path());
  program::SetSettings(settings_.get());
  prefs::SetColorChooser(&chooser_);
  window_.SetHost(engine_.Host());
  // These are static and would carry over from the previous test.
  FakeAudioProperties::live = 0;
  FakeAudioProperties::shown.clear();
}

// Closing comes first because it still uses the settings and the engine. The checks then catch a
// queue left active or a plug-in page that was never destroyed.
void PreferencesTest::TearDown() {
  window_.Destroy();
  DeleteClosedWidgets();
  EXPECT_EQ(prefs::ActivePendingSettings(), nullptr);
  EXPECT_EQ(FakeAudioProperties::live, 0);
  prefs::SetColorChooser(nullptr);
  program::SetSettings(nullptr);
  program::SetSettingsFilePath("");
  // The registry is global, so leftover items would change the page tree and the rows in the next
  // test.
  pluginhost::ClearPluginItemRegistry();
}

void PreferencesTest::RegisterAudioSystem(int slot, bool withProperties) {
  const std::string name = kAudioSystemNames[slot];
  pluginhost::Register(("audio_device:" + name).c_str(), &kDevices[slot]);
  if (withProperties) pluginhost::Register(("audio_properties:" + name).c_str(), &kProperties[slot]);
}

void PreferencesTest::RegisterMediaLibrary() { pluginhost::Register("media_library:Shelf", &kMediaLibrary); }

// Call it after registering. Tests add the result to 1200 to get a plug-in's page id, so a -1
// would turn into 1199, which no item has.
int PreferencesTest::RowOf(const std::string& name) {
  const auto& items = pluginhost::PluginItems();
  for (size_t row = 0; row < items.size(); ++row) {
    if (items[row].name == name) return static_cast<int>(row);
  }
  return -1;
}

std::string PreferencesTest::Read(const char* key) const {
  return settings_->ReadString("preferences", key, "<missing>");
}

int PreferencesTest::ReadInt(const char* key, int defaultValue) const {
  return settings_->ReadInt("preferences", key, defaultValue);
}

void PreferencesTest::Write(const char* key, const std::string& value) {
  settings_->WriteString("preferences", key, value.c_str());
}

std::string PreferencesTest::FileText() const { return testsupport::ReadFileBytes(settings_->path()); }

void PreferencesTest::Open() { window_.Open(nullptr); }

QWidget* PreferencesTest::Control(int id) const { return prefs::FindControl(Window(), id); }

QWidget* PreferencesTest::PageControl(int id) const { return prefs::FindControl(Page(), id); }

QTreeWidgetItem* PreferencesTest::TreeItem(int pageId) const {
  auto* tree = qobject_cast<QTreeWidget*>(Control(prefs::kPageTreeId));
  if (!tree) return nullptr;
  // The iterator also visits child items, so plug-in pages are found as well as top-level ones.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() == pageId) return *it;
  }
  return nullptr;
}

void PreferencesTest::SelectPage(int pageId) {
  QTreeWidgetItem* item = TreeItem(pageId);
  ASSERT_NE(item, nullptr) << "no tree item " << pageId;
  // Qt reports a change only if the item was not current already; selecting the same item twice
  // does not rebuild its page.
  item->treeWidget()->setCurrentItem(item);
}

void PreferencesTest::Click(QWidget* parent, int id) {
  auto* button = qobject_cast<QPushButton*>(prefs::FindControl(parent, id));
  ASSERT_NE(button, nullptr) << "no button " << id;
  // Qt ignores a click on a disabled button, so the test then goes on with no effect and no
  // failure.
  button->click();
}

void PreferencesTest::Tick() {
  // Calls the timer's handler directly, so a test need not wait for the real timer.
  if (Window()) window_.OnApplyStateTimer();
  DeleteClosedWidgets();
}

void PreferencesTest::DeleteClosedWidgets() {
  // Qt carries out deleteLater from the event loop, which most tests never enter, so the pending
  // deletions are sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int PreferencesTest::Queued(const char* key) const {
  prefs::PendingSettings* pending = prefs::ActivePendingSettings();
  // Gives -12345 both when no window is open and when the key is not queued.
  return pending ? pending->QueuedInt(key, -12345) : -12345;
}

}  // namespace prefstest
