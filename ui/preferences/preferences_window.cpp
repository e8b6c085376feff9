/*
 * Runs the preferences window from opening to closing. Open creates the widget and OnInitDialog
 * fills the tree; selecting an entry leads to OnSelectPage, which replaces the page shown beside
 * it. Pages queue their changes, and OnCommand flushes or discards the queue. If no deck is busy
 * at opening, the audio system is stopped, and closing starts it again unless it is running.
 * OnDestroy is the one teardown, reached from Destroy or from the widget's own destructor, and it
 * ends by clearing the window pointer.
 */
#include "ui/preferences/preferences_window.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "platform/display_connection.h"
#include "pluginhost/audio_properties.h"
#include "pluginhost/lookups.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"
#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/page_dialog.h"
#include "ui/preferences/page_tree.h"
#include "ui/preferences/preference_settings.h"
#include "ui/preferences/preferences_dialog.h"
#include "ui/preferences/stop_playback_page.h"

namespace prefs {
namespace {

constexpr int kPageIdRole = Qt::UserRole;

QTreeWidget* PageTree(QWidget* window) { return FindControlAs<QTreeWidget>(window, kPageTreeId); }

QPoint PageAreaTopLeft(QWidget* window) {
  QWidget* area = FindControl(window, kPageAreaId);
  return area ? area->geometry().topLeft() : QPoint();
}

}  // namespace

PreferencesWindow::~PreferencesWindow() {
  if (!window_) return;
  // Kept aside because Destroy clears window_; the direct delete also cancels the deferred one
  // that Destroy has posted.
  PreferencesDialog* dialog = window_;
  Destroy();
  // The record goes now, so its widget cannot wait for the event loop.
  delete dialog;
}

QWidget* PreferencesWindow::window() const { return window_; }

void PreferencesWindow::Open(QWidget* owner) {
  if (window_) {
    window_->raise();
    window_->activateWindow();
    return;
  }
  // Must be set before OnInitDialog, whose selection of a tree item comes straight back through
  // OnSelectPage.
  window_ = new PreferencesDialog(owner, this);
  OnInitDialog();
  window_->show();
}

void PreferencesWindow::Destroy() {
  if (!window_ || destroying_) return;
  PreferencesDialog* dialog = window_;
  OnDestroy();
  // From here the widget's destructor no longer calls back; by the time it runs, a new window may
  // be open.
  dialog->Detach();
  dialog->hide();
  // The window may be closing from inside one of its own button handlers.
  dialog->deleteLater();
}

void PreferencesWindow::OnInitDialog() {
  window_->setWindowTitle(QStringLiteral("Bransomelle") + QStringLiteral(" preferences"));
  pendingSettings_ =
      std::make_unique<PendingSettings>(window_, kPreferencesSection, program::SettingsFilePath());
  SetActivePendingSettings(pendingSettings_.get());
  window_->move(ReadPreferenceInt("preferences_wnd_x", 0), ReadPreferenceInt("preferences_wnd_y", 50));

  pageId_ = ReadPreferenceInt("last_page", 0);
  itemToSelect_ = nullptr;
  FillTree();

  // Comes before the selection below, so that a page built there finds the audio system already
  // stopped when the decks are idle.
  if (!IsAnyDeckBusy()) {
    if (host_.stopAudioSystem) host_.stopAudioSystem();
    if (host_.ejectBothDecks) host_.ejectBothDecks();
  }

  QTreeWidget* tree = PageTree(window_);
  if (itemToSelect_) tree->setCurrentItem(itemToSelect_);
  tree->setFocus();

  window_->applyStateTimer()->start();
  FindControl(window_, kApplyButtonId)->setEnabled(false);
}

void PreferencesWindow::FillTree() {
  QTreeWidget* tree = PageTree(window_);
  auto addItem = [this](const PageTreeEntry& entry, QTreeWidgetItem* item) {
    item->setText(0, QString::fromStdString(entry.label));
    item->setData(0, kPageIdRole, entry.id);
    if (entry.hasExpandButton) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // Only noted here; OnInitDialog selects it once the tree is complete. If no entry has the
    // saved id, the pointer stays null and that selection is skipped.
    if (entry.id == pageId_) itemToSelect_ = item;
    return item;
  };
  for (const PageTreeEntry& entry : BuildPageTree(pluginhost::PluginItems())) {
    QTreeWidgetItem* item = addItem(entry, new QTreeWidgetItem(tree));
    for (const PageTreeEntry& child : entry.children) addItem(child, new QTreeWidgetItem(item));
    if (!entry.children.empty()) item->setExpanded(true);
  }
}

void PreferencesWindow::OnSelectPage() {
  if (!window_) return;
  const QList<QTreeWidgetItem*> selected = PageTree(window_)->selectedItems();
  if (selected.isEmpty()) return;
  const QTreeWidgetItem* item = selected.first();
  const int id = item->data(0, kPageIdRole).toInt();

  // The last selection left either a page or an audio properties object, or neither; clearing both
  // means the kind need not be known.
  DestroyPageWindow();
  delete audioProperties_;
  audioProperties_ = nullptr;

  switch (id) {
    case kGeneralPageId:
      ShowPage(new GeneralPageDialog(window_, &generalPage_));
      break;
    case kAudioSystemPageId:
      if (IsAnyDeckBusy()) {
        ShowPage(new StopPlaybackPageDialog(window_, [this] { StopPlaybackFromPage(); }));
      } else {
        ShowPage(new AudioSystemPageDialog(window_, &audioSystemPage_));
      }
      break;
    case kDiskIoPageId:
      ShowPage(new DiskIoPageDialog(window_, &diskIoPage_));
      break;
    case kEbur128PageId:
      ShowPage(new Ebur128PageDialog(window_, &ebur128Page_));
      break;
    case kPsTsPageId:
      ShowPage(new PsTsPageDialog(window_, &psTsPage_));
      break;
    default:
      // Ids without a case of their own that lie outside 1200 to 1299 show no page and leave
      // "last_page" alone. An audio system's own page also leaves it alone while a deck is busy.
      if (id < kAudioPropertiesFirstPageId || id > kAudioPropertiesLastPageId) return;
      if (IsAnyDeckBusy()) {
        ShowPage(new StopPlaybackPageDialog(window_, [this] { StopPlaybackFromPage(); }));
        return;
      }
      ShowAudioProperties(item);
      break;
  }
  WritePreferenceInt("last_page", id);
}

void PreferencesWindow::ShowAudioProperties(const QTreeWidgetItem* item) {
  // The tree label is the audio system's name. The byte array must stay alive while the pointer
  // into it is used.
  const QByteArray audioSystemName = item->text(0).toUtf8();
  audioProperties_ = NewAudioProperties(audioSystemName.constData());
  if (!audioProperties_) return;
  const QPoint at = PageAreaTopLeft(window_);
  audioProperties_->Show(static_cast<QWidget*>(window_), at.x(), at.y());
}

void PreferencesWindow::ShowPage(QWidget* page) {
  page->move(PageAreaTopLeft(window_));
  page->show();
  pageWindow_ = page;
}

void PreferencesWindow::DestroyPageWindow() {
  if (!pageWindow_) return;
  QWidget* page = pageWindow_;
  pageWindow_ = nullptr;
  // The record slot is cleared now, because a successor may already hold it when the widget is
  // finally deleted.
  if (auto* framed = dynamic_cast<PageDialog*>(page)) framed->Detach();
  page->hide();
  // A page may be taken down from inside its own handler (a chooser's nested
  // loop, a button), so the widget itself goes when control is back in the
  // event loop; it is hidden and out of its record from now on.
  page->deleteLater();
}

void PreferencesWindow::OnCommand(int id) {
  switch (id) {
    case kEnterCommandId:
    case kOkButtonId:
      // Flush comes before Destroy, which drops whatever is still queued, and before the colours
      // are read back from the settings.
      if (pendingSettings_) pendingSettings_->Flush();
      ReapplyPlaylistColors();
      Destroy();
      break;
    case kEscapeCommandId:
    case kCancelButtonId:
      if (pendingSettings_) pendingSettings_->Discard();
      Destroy();
      break;
    case kApplyButtonId:
      if (pendingSettings_) pendingSettings_->Flush();
      ReapplyPlaylistColors();
      break;
    default:
      break;
  }
}

void PreferencesWindow::OnApplyStateTimer() {
  if (!window_) return;
  // Polled by the timer, so the button goes grey on the first tick after the queue is emptied.
  FindControl(window_, kApplyButtonId)->setEnabled(pendingSettings_ && pendingSettings_->HasPending());
}

void PreferencesWindow::OnDestroy() {
  if (!window_ || destroying_) return;
  // Blocks a second entry while the calls below run, since window_ stays set until the end.
  destroying_ = true;
  // The window is still recorded here: when the start finds no audio system
  // and asks for the preferences window, it only gives this one the focus.
  if (!(host_.isAudioSystemRunning && host_.isAudioSystemRunning()) && host_.startAudioSystem) {
    host_.startAudioSystem();
  }
  window_->applyStateTimer()->stop();
  // Where a client cannot know its position (Wayland), the one saved where
  // it could is kept.
  if (platform::WindowPositionsKnown()) {
    WritePreferenceInt("preferences_wnd_x", window_->x());
    WritePreferenceInt("preferences_wnd_y", window_->y());
  }
  // The global pointer goes first, so that QueueSetting cannot reach a freed queue.
  SetActivePendingSettings(nullptr);
  pendingSettings_.reset();
  delete audioProperties_;
  audioProperties_ = nullptr;
  DestroyPageWindow();
  window_ = nullptr;
  destroying_ = false;
}

void PreferencesWindow::StopPlaybackFromPage() {
  // Nothing is stopped or ejected unless the host reports a running audio system; the system then
  // stops before the decks are ejected.
  if (!host_.isAudioSystemRunning || !host_.isAudioSystemRunning()) return;
  if (host_.stopAudioSystem) host_.stopAudioSystem();
  if (host_.stopAndEjectBothDecks) host_.stopAndEjectBothDecks();
}

void PreferencesWindow::ReapplyPlaylistColors() {
  // These are the stored values, not the queued ones, so a new colour is passed on only after a
  // flush.
  const auto background =
      static_cast<uint32_t>(ReadPreferenceInt("pl_bg_color", kDefaultPlaylistBackgroundRgb));
  const auto text = static_cast<uint32_t>(ReadPreferenceInt("pl_txt_color", kDefaultPlaylistTextRgb));
  if (host_.applyPlaylistColors) host_.applyPlaylistColors(background, text);
}

bool PreferencesWindow::IsAnyDeckBusy() const { return host_.isAnyDeckBusy && host_.isAnyDeckBusy(); }

}  // namespace prefs
