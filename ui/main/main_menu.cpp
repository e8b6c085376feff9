/*
 * Keeps the main window's menu as constant tables and builds the Qt menu bar from them.
 * BuildMainMenuBar walks kPopups and stores each item's command identifier as its action's data;
 * FindMenuAction reads that data back to locate an action. No signal is connected here, so
 * choosing an item does nothing until a caller connects the menus.
 */
#include "ui/main/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/main/command_ids.h"

namespace ui {
namespace {

// The builder tests the null caption, not the zero identifier, so an entry meant as a separator
// must keep its caption null.
constexpr MenuItem kSeparator{0, nullptr, false};

// In a caption the letter after "&" becomes the mnemonic and the tab splits off the hint: "E&xit\t
// Ctrl+Q" shows Exit, reached with x, and Ctrl+Q beside it.
constexpr MenuItem kFile[] = {
    {cmd::kOpenFolder, "&Open folder...\t Ctrl+F", false},
    {cmd::kOpenFiles, "&Open files...\t Ctrl+O", false},
    {cmd::kAddFolder, "&Add folder...\t Ctrl+Shift+F", false},
    {cmd::kAddFiles, "&Add files...\t Ctrl+Shift+O", false},
    kSeparator,
    {cmd::kLoadPlaylist, "&Load playlist...\t Ctrl+L", false},
    {cmd::kSavePlaylist, "&Save playlist...\t Ctrl+Shift+S", false},
    kSeparator,
    {cmd::kExit, "E&xit\t Ctrl+Q", false},
};

constexpr MenuItem kEdit[] = {
    {cmd::kFind, "&Find...\t Ctrl+Shift+G", false},
    kSeparator,
    {cmd::kCut, "Cu&t\t Ctrl+W", false},
    {cmd::kCopy, "&Copy\t Alt+W", false},
    {cmd::kPaste, "&Paste\t Ctrl+Y", false},
    kSeparator,
    {cmd::kSort, "&Sort...\tCtrl+S", false},
    {cmd::kReversePlaylist, "Re&verse playlist\t Ctrl+R", false},
    {cmd::kRandomizePlaylist, "Ra&ndomize playlist\t Ctrl+Shift+R", false},
    kSeparator,
    {cmd::kSelectAll, "Select &all\t Ctrl+A", false},
    {cmd::kSelectNone, "Select &none\t Ctrl+N", false},
    {cmd::kInvertSelection, "&Invert selection\t Ctrl+I", false},
    kSeparator,
    {cmd::kRemoveSelected, "&Remove selected\t Delete", false},
    {cmd::kCropSelected, "&Crop selected\t Ctrl+Delete", false},
    {cmd::kClearPlaylist, "C&lear playlist\t Ctrl+Shift+Delete", false},
    {cmd::kRemoveMissingFiles, "Remove &missing files\t Alt+Delete", false},
    {cmd::kRemoveDuplicateEntries, "Remove &duplicate entries\t Shift+Delete", false},
    kSeparator,
    {cmd::kMoveSelectedUp, "&Move selected up\t Alt+Up", false},
    {cmd::kMoveSelectedDown, "&Move selected down\t Alt+Down", false},
};

constexpr MenuItem kOptions[] = {
    {cmd::kPreferences, "&Preferences...\t Ctrl+P", false},
};

// The two entries marked true are built as disabled actions, so they serve as headings that can't
// be chosen.
constexpr MenuItem kHelp[] = {
    {cmd::kTextFileLabel, "Text file:", true},
    {cmd::kDocumentation, "&Documentation", false},
    kSeparator,
    {cmd::kAbout, "About &Bransomelle...\t Ctrl+F1", false},
    {cmd::kChangelog, "&Changelog...\t Ctrl+F2", false},
    {cmd::kVersion, "&Version...\t Ctrl+F3", false},
    kSeparator,
    {cmd::kOnlineLabel, "Online:", true},
    {cmd::kWebsite, "Official &website", false},
    kSeparator,
    {cmd::kLicense, "&License...", false},
};

// The order here is the order on the bar. Each span only points at its table, which has static
// storage and so stays valid.
constexpr MenuPopup kPopups[] = {
    {"&FILE", kFile},
    {"&EDIT", kEdit},
    {"&OPTIONS", kOptions},
    {"&HELP", kHelp},
};

}  // namespace

std::span<const MenuPopup> MainMenu() { return kPopups; }

QMenuBar* BuildMainMenuBar(QWidget* parent) {
  // The parent owns the bar, and the bar owns its menus; with a null parent the caller must delete
  // it.
  auto* bar = new QMenuBar(parent);
  for (const MenuPopup& popup : kPopups) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(popup.caption));
    for (const MenuItem& item : popup.items) {
      if (!item.caption) {
        menu->addSeparator();
        continue;
      }
      // Qt shows the text after the tab as the key hint and binds nothing.
      QAction* action = menu->addAction(QString::fromUtf8(item.caption));
      action->setData(item.id);
      action->setEnabled(!item.greyed);
    }
  }
  return bar;
}

QAction* FindMenuAction(QMenuBar* menuBar, int id) {
  if (!menuBar) return nullptr;
  // Searches one level deep, so an action inside a nested submenu would not be found; the first
  // match in menu order wins.
  for (QAction* top : menuBar->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    for (QAction* action : menu->actions()) {
      // Separators carry no data, which toInt() reads as 0; without the separator test a search
      // for 0 would return one of them.
      if (!action->isSeparator() && action->data().toInt() == id) return action;
    }
  }
  return nullptr;
}

}  // namespace ui
