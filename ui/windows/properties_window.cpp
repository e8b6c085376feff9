/*
 * Lists the properties of several files in one two-column tree without blocking the interface. The
 * dialog hands the paths to a TagReader, whose thread creates the taggers, and a timer on the
 * interface side collects them one per tick and turns each into rows. Widgets are touched only
 * from the timer and other interface calls, so the reader's queue is the one meeting point with
 * the thread. Column layout and window frame are restored during construction and saved at
 * shutdown.
 */
#include "ui/windows/properties_window.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "pluginhost/file_tagger.h"
#include "ui/kit/control_id.h"
#include "ui/kit/popup_frame.h"
#include "ui/kit/window_settings.h"
#include "ui/windows/property_rows.h"
#include "ui/windows/tag_reader.h"

namespace ui {
namespace windows {

namespace {

constexpr int kDefaultX = 50;
constexpr int kDefaultY = 50;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kValueColumnMargin = 20;
constexpr int kDefaultBackground = 0x333333;
constexpr int kDefaultText = 0xD2D2D2;

struct PropertiesColumn {
  int id;
  const char* title;
  int defaultWidth;
};
// The position in this array is the column's logical index, which the width settings and the
// header calls use, so kColumnCount and kValueColumn must change along with it.
constexpr PropertiesColumn kColumns[] = {{0, "Key", 150}, {1, "Value", 450}};
constexpr int kColumnCount = 2;
constexpr int kValueColumn = 1;

const QString kTitleDone = QStringLiteral("Properties");
const QString kTitleLoading = QStringLiteral("Properties | Loading...");

// The format must take exactly one int: "properties_width_%02d" with 1 gives
// "properties_width_01". Keys longer than 63 characters would be cut.
std::string IndexedKey(const char* format, int index) {
  char key[64];
  std::snprintf(key, sizeof key, format, index);
  return key;
}

// Settings hold colours as 0xRRGGBB.
QColor ColorFromRgb(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

class PropertiesDialog : public ToolWindow {
 public:
  PropertiesDialog(QWidget* owner, std::vector<std::string> paths) : ToolWindow(owner) {
    UsePopupFrame(this);
    setWindowTitle(kTitleLoading);
    setAttribute(Qt::WA_OpaquePaintEvent);

    list_ = new QTreeWidget(this);
    SetControlId(list_, kPropertiesListControlId);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setAllColumnsShowFocus(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);

    PlaceWindowFrame(this, QRect(ReadSetting(kWindowSection, "properties_wnd_x", kDefaultX),
                                 ReadSetting(kWindowSection, "properties_wnd_y", kDefaultY),
                                 ReadSetting(kWindowSection, "properties_wnd_w", kDefaultWidth),
                                 ReadSetting(kWindowSection, "properties_wnd_h", kDefaultHeight)));
    SetUpColumns();
    ApplyListColors(ReadSetting("preferences", "pl_bg_color", kDefaultBackground),
                    ReadSetting("preferences", "pl_txt_color", kDefaultText));

    // Started last, once the list has its columns and colours, so the first tick finds it ready to
    // take rows.
    reader_.Start(std::move(paths));
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    timer_.start(kPropertiesTimerMs);
  }
  // Runs while the list, timer and reader still exist; OnShutDown uses all three, and from the
  // base destructor it could no longer be reached.
  ~PropertiesDialog() override { ShutDownOnce(); }

  void ApplyListColors(int background, int text) {
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, ColorFromRgb(background));
    palette.setColor(QPalette::Window, ColorFromRgb(background));
    palette.setColor(QPalette::Text, ColorFromRgb(text));
    list_->setPalette(palette);
    list_->viewport()->update();
    update();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    ToolWindow::resizeEvent(event);
    // The window's first sizing keeps the saved widths; later sizes give the
    // Value column the room the Key column leaves.
    if (!event->oldSize().isValid() || isMinimized()) return;
    QHeaderView* header = list_->header();
    // Section 0 is Key by logical index, even after the columns were dragged into another order.
    // With a list 640 wide and Key at 150, Value gets 640 - 150 - 20 = 470.
    header->resizeSection(kValueColumn, list_->width() - header->sectionSize(0) - kValueColumnMargin);
  }

  void OnShutDown() override {
    // The timer stops first so that no further tick asks for files, then Stop() joins the thread
    // and deletes the taggers nobody collected.
    timer_.stop();
    reader_.Stop();
    const QRect frame = WindowFrame(this);
    WriteWindowPosition(kWindowSection, "properties_wnd_x", "properties_wnd_y", frame.topLeft());
    WriteSetting(kWindowSection, "properties_wnd_w", frame.width());
    WriteSetting(kWindowSection, "properties_wnd_h", frame.height());
    QHeaderView* header = list_->header();
    for (int i = 0; i < kColumnCount; ++i) {
      // Order is stored by position and holds the column shown there, while widths below are
      // stored by column. With Value dragged to the front, order 00 is 1 and order 01 is 0, yet
      // width 00 is still Key's.
      WriteSetting(kWindowSection, IndexedKey("properties_order_%02d", i).c_str(), header->logicalIndex(i));
    }
    for (int i = 0; i < kColumnCount; ++i) {
      WriteSetting(kWindowSection, IndexedKey("properties_width_%02d", i).c_str(), header->sectionSize(i));
    }
  }

 private:
  void SetUpColumns() {
    QStringList titles;
    for (const PropertiesColumn& column : kColumns) titles << QString::fromUtf8(column.title);
    list_->setHeaderLabels(titles);
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(true);
    // A tree keeps its first column in place unless told otherwise; with
    // two columns nothing could be dragged at all.
    header->setFirstSectionMovable(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < kColumnCount; ++i) {
      const int width = ReadSetting(kWindowSection, IndexedKey("properties_width_%02d", i).c_str(),
                                    kColumns[i].defaultWidth);
      header->resizeSection(i, std::max(0, width));
    }
    // An order that is not a permutation of the columns (a hand-edited
    // file) is not applied.
    int order[kColumnCount];
    bool seen[kColumnCount] = {};
    bool valid = true;
    for (int i = 0; i < kColumnCount; ++i) {
      order[i] = ReadSetting(kWindowSection, IndexedKey("properties_order_%02d", i).c_str(), i);
      // The range tests come before seen[] is indexed, and one bad entry keeps valid false for the
      // rest. A stored 1, 1 fails on the second entry as a duplicate.
      valid = valid && order[i] >= 0 && order[i] < kColumnCount && !seen[order[i]];
      if (valid) seen[order[i]] = true;
    }
    if (!valid) return;
    for (int position = 0; position < kColumnCount; ++position) {
      // Positions are filled from the left, and a move to a later position leaves those already
      // filled alone. The current place is looked up each time because earlier moves shift the
      // sections: for order 1, 0 the first step moves Value from 1 to 0, after which Key is
      // already at 1.
      header->moveSection(header->visualIndex(order[position]), position);
    }
  }

  // Handles at most one file per tick, which keeps the window responsive during a long selection.
  // The title follows the queue: an empty one shows the done title, and the next tagger brings the
  // loading title back.
  void OnTimer() {
    std::unique_ptr<FileTagger> tagger = reader_.TakeOldest();
    if (!tagger) {
      if (windowTitle() != kTitleDone) setWindowTitle(kTitleDone);
      return;
    }
    setWindowTitle(kTitleLoading);
    // Painting is held back until the whole block is in, so the rows do not appear one at a time.
    list_->setUpdatesEnabled(false);
    int row = list_->topLevelItemCount();
    auto append = [&](const QString& key, const QString& value) {
      auto* item = new QTreeWidgetItem(QStringList{key, value});
      // Each item carries its row number in insertion order, counting on across files and
      // including the blank separators.
      item->setData(0, Qt::UserRole, row++);
      list_->addTopLevelItem(item);
    };
    // A blank row separates files but does not precede the first. The first file's 16 rows are
    // numbered 0 to 15, the separator is 16 and the second file starts at 17.
    if (row > 0) append(QString(), QString());
    for (const PropertyRow& property : PropertyRows(*tagger)) {
      append(QString::fromStdString(property.first), QString::fromStdString(property.second));
    }
    list_->setUpdatesEnabled(true);
  }

  // Owned by the dialog as its Qt parent, so it is not deleted here.
  QTreeWidget* list_ = nullptr;
  QTimer timer_;
  TagReader reader_;
};

}  // namespace windows

PropertiesWindow::PropertiesWindow() = default;
PropertiesWindow::~PropertiesWindow() = default;

void PropertiesWindow::Open(std::vector<std::string> paths, QWidget* parent) {
  if (slot_.FocusIfOpen()) return;
  slot_.Show(new windows::PropertiesDialog(parent, std::move(paths)));
}

void PropertiesWindow::Close() { slot_.Close(); }

QWidget* PropertiesWindow::window() const { return slot_.get(); }

void PropertiesWindow::ApplyListColors(int background, int text) {
  // The colours are not kept for later: a dialog opened afterwards reads them from the settings
  // itself.
  if (windows::PropertiesDialog* dialog = slot_.get()) dialog->ApplyListColors(background, text);
}

}  // namespace ui
