#pragma once
// A settings file, a plug-in registry, an engine and a colour chooser of the
// test's own for the preferences window and its pages.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "pluginhost/audio_properties.h"
#include "support/temp_dir.h"
#include "ui/preferences/color_chooser.h"
#include "ui/preferences/preferences_host.h"
#include "ui/preferences/preferences_window.h"

class QTreeWidgetItem;

namespace prefstest {

// The audio system the preferences window cycles, and the decks it ejects.
struct FakeEngine {
  bool deckBusy = false;
  bool audioRunning = true;
  std::vector<std::string> calls;  // "stop", "start", "eject", "stop+eject", "colors"
  uint32_t appliedBackground = 0, appliedText = 0;
  std::function<void()> onStart;  // runs inside startAudioSystem

  prefs::PreferencesHost Host();
};

// Answers the colour chooser in the user's place.
class ScriptedChooser : public prefs::ColorChooser {
 public:
  struct Call {
    uint32_t initial;
    prefs::CustomColors customColors;
  };
  std::deque<std::optional<uint32_t>> answers;     // nothing left: cancelled
  std::deque<prefs::CustomColors> customsToLeave;  // what the "user" leaves in the custom panel
  std::vector<Call> calls;

  std::optional<uint32_t> ChooseColor(QWidget* owner, uint32_t initialRgb,
                                      prefs::CustomColors& customColors) override;
};

// The output plug-in's settings page: a plain child widget at (x, y).
class FakeAudioProperties : public AudioProperties {
 public:
  struct Shown {
    void* parent;
    int x, y;
  };
  static int live;
  static std::vector<Shown> shown;

  FakeAudioProperties() { ++live; }
  ~FakeAudioProperties() override;
  void Show(void* parent, int x, int y) override;

 private:
  QPointer<QWidget> page_;
};

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Files "audio_device:<name>" and, when withProperties, the matching
  // "audio_properties:<name>" item.
  void RegisterAudioSystem(int slot, bool withProperties = true);
  void RegisterMediaLibrary();
  // The registry row of an item name, or -1.
  static int RowOf(const std::string& name);

  std::string Read(const char* key) const;  // "<missing>" when absent
  int ReadInt(const char* key, int defaultValue = -12345) const;
  void Write(const char* key, const std::string& value);
  // The settings file's text.
  std::string FileText() const;

  void Open();
  QWidget* Window() const { return window_.window(); }
  QWidget* Page() const { return window_.pageWindow(); }
  QWidget* Control(int id) const;      // on the window
  QWidget* PageControl(int id) const;  // on the shown page
  template <typename T>
  T* PageControlAs(int id) const {
    return qobject_cast<T*>(PageControl(id));
  }
  QTreeWidgetItem* TreeItem(int pageId) const;
  void SelectPage(int pageId);
  void Click(QWidget* parent, int id);
  // One run of the window's 50 ms timer, and the deferred deletions.
  void Tick();
  static void DeleteClosedWidgets();
  int Queued(const char* key) const;  // the active queue's value, or -12345

  std::unique_ptr<testsupport::TempDir> dir_;
  std::unique_ptr<IniFile> settings_;
  FakeEngine engine_;
  ScriptedChooser chooser_;
  prefs::PreferencesWindow window_;
};

}  // namespace prefstest
