// The panel's columns (widths, order, visibility, their settings), its
// colours, its three menus and its commands.
#include <QAction>
#include <QColor>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <cstdio>
#include <mutex>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "platform/ini_file.h"
#include "pluginhost/program_state.h"
#include "ui/playlist/playlist_column_table.h"
#include "ui/playlist/playlist_list_view.h"
#include "ui/playlist/playlist_panel.h"

namespace ui::playlist {
namespace {

using ::playlist::kPlaylistColumnCount;

// Builds a settings key from a printf pattern that must take exactly one int:
// "pl_column_width_%02d" with 3 gives "pl_column_width_03". The result is cut to 63 characters.
std::string Key(const char* format, int number) {
  char key[64];
  std::snprintf(key, sizeof key, format, number);
  return key;
}

// Gives the default when there is no settings object as well as when the settings fall back to it,
// so callers need no check of their own.
int ReadSetting(const char* section, const std::string& key, int defaultValue) {
  IniFile* settings = program::Settings();
  return settings ? settings->ReadInt(section, key.c_str(), defaultValue) : defaultValue;
}

void WriteSetting(const char* section, const std::string& key, int value) {
  if (IniFile* settings = program::Settings()) settings->WriteIniInt(key.c_str(), value, section);
}

// The array holds exactly one entry per column, so entries that are all in range and all different
// must name every column once. The range test comes before seen is indexed, which lets raw numbers
// from the settings be passed in.
bool IsPermutation(const ColumnOrder& order) {
  std::array<bool, kPlaylistColumnCount> seen{};
  for (int position : order) {
    if (position < 0 || position >= kPlaylistColumnCount || seen[position]) return false;
    seen[position] = true;
  }
  return true;
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. 0xD2D2D2 gives 210, 210,
// 210, and anything above bit 23 is dropped.
QColor ColorOfRgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The command id travels in the action's data: MenuAction finds items by it and the triggered
// handler passes it to OnCommand. The part of a text after the tab is only shown as a shortcut; no
// key is bound here.
QAction* AddItem(QMenu* menu, int commandId, const char* text, bool checkable = false) {
  QAction* action = menu->addAction(QString::fromUtf8(text));
  action->setData(commandId);
  action->setCheckable(checkable);
  return action;
}

}  // namespace

// --- Columns -----------------------------------------------------------------

void PlaylistPanel::BuildColumns() {
  // Uses view_ without a check, so the view must exist before this runs.
  QHeaderView* header = view_->horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(8);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // The view is the context object of both connections, so they end with it and cannot call into
  // the panel afterwards.
  QObject::connect(header, &QHeaderView::sectionClicked, view_,
                   [this](int position) { SortByColumn(position); });
  QObject::connect(header, &QWidget::customContextMenuRequested, view_,
                   [this, header](const QPoint& point) { OnHeaderContextMenu(header->mapToGlobal(point)); });

  QHeaderView* rowsHeader = view_->verticalHeader();
  rowsHeader->hide();
  rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
  rowsHeader->setDefaultSectionSize(view_->fontMetrics().height() + 4);

  for (int position = 0; position < kPlaylistColumnCount; ++position)
    SetColumnWidth(position, Columns()[position].width);
}

// Gives 0 for a hidden column, and also without a view or for a position out of range.
// WriteColumnSettings stores that 0 and SetColumnWidth turns it back into a hidden column on the
// next read.
int PlaylistPanel::ColumnWidth(int position) const {
  if (!view_ || position < 0 || position >= kPlaylistColumnCount) return 0;
  const QHeaderView* header = view_->horizontalHeader();
  return header->isSectionHidden(position) ? 0 : header->sectionSize(position);
}

void PlaylistPanel::SetColumnWidth(int position, int width) {
  if (!view_ || position < 0 || position >= kPlaylistColumnCount) return;
  QHeaderView* header = view_->horizontalHeader();
  // A hidden column is a column of width 0.
  if (width <= 0) {
    header->hideSection(position);
    return;
  }
  // Qt shows a hidden section again at its earlier width, so the resize follows to set the one
  // asked for.
  header->showSection(position);
  header->resizeSection(position, width);
}

// Index is the place on screen, value is the column position. Without a view each column stands at
// its own place.
ColumnOrder PlaylistPanel::DisplayOrder() const {
  ColumnOrder order{};
  for (int display = 0; display < kPlaylistColumnCount; ++display)
    order[display] = view_ ? view_->horizontalHeader()->logicalIndex(display) : display;
  return order;
}

void PlaylistPanel::SetDisplayOrder(const ColumnOrder& order) {
  if (!view_ || !IsPermutation(order)) return;
  QHeaderView* header = view_->horizontalHeader();
  // Fills the places from left to right. The column wanted next is always at or right of its
  // place, so a move never disturbs those already set. Its current place is looked up each time
  // because earlier moves shift the others: for 2, 0, 1 from 0, 1, 2, moving column 2 to the front
  // already gives the whole order.
  for (int display = 0; display < kPlaylistColumnCount; ++display)
    header->moveSection(header->visualIndex(order[display]), display);
}

void PlaylistPanel::ReadColumnSettings() {
  for (int position = 0; position < kPlaylistColumnCount; ++position) {
    const int defaultWidth = Columns()[position].width;
    const int width =
        ReadSetting(kPlaylistSettingsSection, Key("pl_column_width_%02d", position), defaultWidth);
    // A negative width comes from no save of ours: the column keeps its own.
    SetColumnWidth(position, width < 0 ? defaultWidth : width);
  }
  // A missing entry counts as its own place number. If only entry 00 is saved, as 5, column 5
  // appears at places 0 and 5, so the whole order is refused and the columns stay as they are.
  ColumnOrder order{};
  for (int display = 0; display < kPlaylistColumnCount; ++display)
    order[display] = ReadSetting(kPlaylistSettingsSection, Key("pl_column_order_%02d", display), display);
  // Anything but a permutation of the columns would show one twice and
  // lose another: such an order is not used.
  if (IsPermutation(order)) SetDisplayOrder(order);

  ApplyListColors(
      static_cast<uint32_t>(ReadSetting(kPlaylistColorSection, "pl_bg_color", kDefaultPlaylistBackground)),
      static_cast<uint32_t>(ReadSetting(kPlaylistColorSection, "pl_txt_color", kDefaultPlaylistText)));
  // Must come after the widths are read, because it replaces them: while pl_defcol is nonzero or
  // not saved, the default columns and widths win. The display order read above stays.
  if (ReadSetting(kPlaylistSettingsSection, "pl_defcol", 1) != 0) OnCommand(kMenuIdDefaultColumns);
}

// Needs the view still alive. Without it DisplayOrder gives the plain order and ColumnWidth gives
// 0, so every column would be saved as hidden.
void PlaylistPanel::WriteColumnSettings() {
  const ColumnOrder order = DisplayOrder();
  for (int display = 0; display < kPlaylistColumnCount; ++display)
    WriteSetting(kPlaylistSettingsSection, Key("pl_column_order_%02d", display), order[display]);
  for (int position = 0; position < kPlaylistColumnCount; ++position)
    WriteSetting(kPlaylistSettingsSection, Key("pl_column_width_%02d", position), ColumnWidth(position));
}

// Width 0 hides the columns not shown by default. The display order is left alone.
void PlaylistPanel::ApplyDefaultColumns() {
  for (int position = 0; position < kPlaylistColumnCount; ++position)
    SetColumnWidth(position, ShownByDefault(position) ? Columns()[position].width : 0);
}

// The position indexes two tables before SetColumnWidth checks its range, so it must already be a
// valid column. Before the header menu's first opening no tick is recorded, and a toggle then
// shows the column.
void PlaylistPanel::ToggleColumn(int position) {
  // The tick is that of the menu's last opening: a column shown then is
  // hidden, any other comes back at its default width.
  SetColumnWidth(position, tickedAtOpen_[position] ? 0 : Columns()[position].width);
  // From now on ReadColumnSettings keeps the saved widths instead of applying the default columns
  // over them.
  WriteSetting(kPlaylistSettingsSection, "pl_defcol", 0);
}

// The row windows get the colours too, even when there is no view.
void PlaylistPanel::ApplyListColors(uint32_t backgroundRgb, uint32_t textRgb) {
  if (view_) {
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, ColorOfRgb(backgroundRgb));
    palette.setColor(QPalette::Window, ColorOfRgb(backgroundRgb));
    palette.setColor(QPalette::Text, ColorOfRgb(textRgb));
    view_->setPalette(palette);
  }
  if (rowWindows_) rowWindows_->ApplyListColors(static_cast<int>(backgroundRgb), static_cast<int>(textRgb));
}

// --- Menus -------------------------------------------------------------------

void PlaylistPanel::BuildMenus() {
  // The three menus are children of the window and are deleted with it, so these plain pointers
  // are valid only as long as it lives.
  rowMenu_ = new QMenu(window_);
  rowMenu_->setObjectName(QStringLiteral("pl_context"));
  AddItem(rowMenu_, kMenuIdLoadDeckA, "Load to deck &A\t Shift+Left");
  AddItem(rowMenu_, kMenuIdLoadDeckB, "Load to deck &B\t Shift+Right");
  rowMenu_->addSeparator();
  AddItem(rowMenu_, kMenuIdOpenFileLocation, "&Open file location");
  rowMenu_->addSeparator();
  AddItem(rowMenu_, kMenuIdRemove, "&Remove\t Delete");
  AddItem(rowMenu_, kMenuIdCrop, "&Crop\t Ctrl+Delete");
  rowMenu_->addSeparator();
  AddItem(rowMenu_, kMenuIdCut, "Cu&t\t Ctrl+W");
  AddItem(rowMenu_, kMenuIdCopy, "&Copy\t Alt+W");
  AddItem(rowMenu_, kMenuIdPaste, "&Paste\t Ctrl+Y");
  rowMenu_->addSeparator();
  AddItem(rowMenu_, kMenuIdPreviewArtwork, "Pre&view artwork\t Ctrl+Shift+A");
  AddItem(rowMenu_, kMenuIdProperties, "Propert&ies\t Alt+3");

  headerMenu_ = new QMenu(window_);
  headerMenu_->setObjectName(QStringLiteral("playlist_header"));
  AddItem(headerMenu_, kMenuIdShowHideTitle, "Show/hide column:")->setEnabled(false);
  headerMenu_->addSeparator();
  for (int position : HeaderMenuOrder())
    AddItem(headerMenu_, Columns()[position].menuId, Columns()[position].title, true);
  headerMenu_->addSeparator();
  AddItem(headerMenu_, kMenuIdDefaultColumns, "Default");

  sortMenu_ = new QMenu(window_);
  sortMenu_->setObjectName(QStringLiteral("playlist_sort"));
  AddItem(sortMenu_, kMenuIdSortTitle, "Sort by:");
  sortMenu_->addSeparator();
  for (int position : SortMenuOrder())
    AddItem(sortMenu_, Columns()[position].sortItemId, Columns()[position].title);

  // One handler serves all three menus, which is why an item needs nothing but a command id that
  // OnCommand knows.
  for (QMenu* menu : {rowMenu_, headerMenu_, sortMenu_}) {
    QObject::connect(menu, &QMenu::triggered, window_, [this](QAction* action) {
      if (action->isEnabled()) OnCommand(action->data().toInt());
    });
  }
}

// Gives the first item with the id, or null. Separators are skipped because their empty data reads
// as 0 and would match a command id of 0.
QAction* PlaylistPanel::MenuAction(QMenu* menu, int commandId) const {
  if (!menu) return nullptr;
  for (QAction* action : menu->actions())
    if (!action->isSeparator() && action->data().toInt() == commandId) return action;
  return nullptr;
}

void PlaylistPanel::SetMenuPresenter(std::function<void(QMenu*, const QPoint&)> present) {
  presentMenu_ = std::move(present);
}

// The popup returns at once and the choice arrives later through triggered, so callers set ticks
// and enabled states before calling this.
void PlaylistPanel::PresentMenu(QMenu* menu, const QPoint& globalPoint) {
  if (!menu) return;
  if (presentMenu_)
    presentMenu_(menu, globalPoint);
  else
    menu->popup(globalPoint);
}

void PlaylistPanel::OnHeaderContextMenu(const QPoint& globalPoint) {
  if (QAction* title = MenuAction(headerMenu_, kMenuIdShowHideTitle)) title->setEnabled(false);
  for (int position = 0; position < kPlaylistColumnCount; ++position) {
    // Recorded here because Qt flips a checkable item's own tick before triggered is sent;
    // ToggleColumn could not tell from the item what was shown before.
    tickedAtOpen_[position] = ColumnWidth(position) != 0;
    if (QAction* item = MenuAction(headerMenu_, Columns()[position].menuId))
      item->setChecked(tickedAtOpen_[position]);
  }
  PresentMenu(headerMenu_, globalPoint);
}

void PlaylistPanel::OnRowsContextMenu(const QPoint& globalPoint) {
  // With no row selected the menu does not open at all.
  if (rows_.FindNextRow(-1, ::playlist::kRowSelected) < 0) return;
  bool clipboard = false, busyA = false, busyB = false;
  {
    // The lock covers only the reads of shared engine state. The answers are copied out, and the
    // menu is changed and opened after it is released, so no Qt code runs under it.
    std::lock_guard<engine::GlobalStateMutex> hold(engine::GlobalStateLock());
    engine::Player* player = engine::ThePlayer();
    // Without a player the paste item is disabled, just as with an empty track clipboard.
    clipboard = player && player->trackClipboard;
    busyA = engine::IsDeckBusy(engine::kDeckA);
    busyB = engine::IsDeckBusy(engine::kDeckB);
  }
  if (QAction* paste = MenuAction(rowMenu_, kMenuIdPaste)) paste->setEnabled(clipboard);
  if (QAction* loadA = MenuAction(rowMenu_, kMenuIdLoadDeckA)) loadA->setEnabled(!busyA);
  if (QAction* loadB = MenuAction(rowMenu_, kMenuIdLoadDeckB)) loadB->setEnabled(!busyB);
  PresentMenu(rowMenu_, globalPoint);
}

void PlaylistPanel::ShowSortMenu() {
  if (!view_ || !window_) return;
  // BuildMenus leaves this heading enabled, so it is disabled here, before the menu is shown.
  if (QAction* title = MenuAction(sortMenu_, kMenuIdSortTitle)) title->setEnabled(false);
  const QHeaderView* header = view_->horizontalHeader();
  // Opens at the window's left edge, just below the column header.
  const QPoint point(window_->mapToGlobal(QPoint(0, 0)).x(),
                     header->mapToGlobal(QPoint(0, header->height())).y());
  PresentMenu(sortMenu_, point);
}

// --- Commands ----------------------------------------------------------------

void PlaylistPanel::OnCommand(int commandId) {
  // An id in the column range ends here even when no column has it, so it never reaches the sort
  // items or the switch.
  if (commandId >= kMenuIdColumnFirst && commandId <= kMenuIdColumnLast) {
    const int position = ColumnOfMenuId(commandId);
    if (position >= 0) ToggleColumn(position);
    return;
  }
  const int sortColumn = ColumnOfSortItem(commandId);
  if (sortColumn >= 0) return SortByColumn(sortColumn);
  switch (commandId) {
    case kMenuIdDefaultColumns:
      return ApplyDefaultColumns();
    case kMenuIdRemove:
      return RemoveSelected();
    case kMenuIdCrop:
      return CropSelected();
    case kMenuIdCut:
      // Cut, copy and paste go out through the main window's command and do not call the panel's
      // own methods from here. Without the callback they do nothing.
      if (host_.sendMainCommand) host_.sendMainCommand(kMainCommandCut);
      return;
    case kMenuIdCopy:
      if (host_.sendMainCommand) host_.sendMainCommand(kMainCommandCopy);
      return;
    case kMenuIdPaste:
      if (host_.sendMainCommand) host_.sendMainCommand(kMainCommandPaste);
      return;
    case kMenuIdOpenFileLocation:
      return OpenFileLocation();
    case kMenuIdProperties:
      return ShowProperties();
    case kMenuIdPreviewArtwork:
      return PreviewArtwork();
    case kMenuIdLoadDeckA:
      return LoadToDeckA();
    case kMenuIdLoadDeckB:
      return LoadToDeckB();
    // Ids with no action, such as those of the menu headings, are ignored.
    default:
      return;
  }
}

}  // namespace ui::playlist
