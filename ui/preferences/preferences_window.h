#pragma once
// The preferences window: a modeless window owned by the main window, with a
// tree of pages on the left, the selected page on the right and the buttons
// "OK", "Cancel" and "Apply". Pages queue integer settings in the window's
// PendingSettings, which "OK" and "Apply" write and "Cancel" drops.
//
// Opening the window with both decks idle stops the audio system and ejects
// both decks; closing it starts the audio system again when it is not
// running, so settings read at the start of the audio system take effect.
// Everything here runs on the UI thread.
#include <memory>

#include "ui/preferences/audio_system_page.h"
#include "ui/preferences/disk_io_page.h"
#include "ui/preferences/ebur128_page.h"
#include "ui/preferences/general_page.h"
#include "ui/preferences/pending_settings.h"
#include "ui/preferences/preferences_host.h"
#include "ui/preferences/ps_ts_page.h"

class AudioProperties;
class QTreeWidgetItem;
class QWidget;

namespace prefs {

constexpr int kPreferencesDialogId = 122;
constexpr int kPageTreeId = 1085;
constexpr int kPageAreaId = 1083;
constexpr int kOkButtonId = 1086;
constexpr int kCancelButtonId = 1087;
constexpr int kApplyButtonId = 1088;
// The commands that Enter and Esc give a dialog.
constexpr int kEnterCommandId = 1;
constexpr int kEscapeCommandId = 2;
constexpr int kApplyStateTimerId = 600;
constexpr int kApplyStateIntervalMs = 50;

class PreferencesDialog;

class PreferencesWindow {
 public:
  PreferencesWindow() = default;
  // Closes an open window as "Cancel" would.
  ~PreferencesWindow();
  PreferencesWindow(const PreferencesWindow&) = delete;
  PreferencesWindow& operator=(const PreferencesWindow&) = delete;

  void SetHost(PreferencesHost host) { host_ = std::move(host); }

  // Creates the window as an owned window of owner (may be null) and shows
  // it; when it is open already it only receives the focus.
  void Open(QWidget* owner);
  // Closes the window without writing what is queued (restarting the audio
  // system and saving the position as every close does). Nothing when closed.
  void Destroy();

  // The window, or null while it is closed.
  QWidget* window() const;
  // The page shown now, or null (the output plug-in's page is not counted).
  QWidget* pageWindow() const { return pageWindow_; }
  // The output plug-in's page object while its page is shown.
  AudioProperties* audioProperties() const { return audioProperties_; }
  // "last_page" as read when the window opened.
  int pageId() const { return pageId_; }

  // What the window does on its events, in the order the dialog calls them.
  void OnInitDialog();
  void OnSelectPage();
  void OnCommand(int id);
  void OnApplyStateTimer();
  void OnDestroy();

 private:
  void FillTree();
  void ShowPage(QWidget* page);
  void DestroyPageWindow();
  void ShowAudioProperties(const QTreeWidgetItem* item);
  void StopPlaybackFromPage();
  void ReapplyPlaylistColors();
  bool IsAnyDeckBusy() const;

  PreferencesDialog* window_ = nullptr;
  bool destroying_ = false;  // OnDestroy runs; a close from inside it is ignored
  int pageId_ = 0;
  QTreeWidgetItem* itemToSelect_ = nullptr;
  QWidget* pageWindow_ = nullptr;
  AudioProperties* audioProperties_ = nullptr;  // owned
  GeneralPage generalPage_;
  DiskIoPage diskIoPage_;
  Ebur128Page ebur128Page_;
  PsTsPage psTsPage_;
  AudioSystemPage audioSystemPage_;
  std::unique_ptr<PendingSettings> pendingSettings_;
  PreferencesHost host_;
};

}  // namespace prefs
