/*
 * Shows the pictures found by a background search as a scrolling grid. A timer polls the search's
 * progress and requests repaints; each paint lays the grid out under the search's lock, records
 * the rectangles that mouse presses are tested against, and refreshes the scroll bar's range.
 * Wheel, keys and bar actions are turned into a position computed from scrollState(), and the next
 * paint reads it back from the bar. Shutdown stops the timer and joins the search before the
 * window's place is saved.
 */
#include "ui/windows/artwork_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/kit/focus_loss.h"
#include "ui/kit/popup_frame.h"
#include "ui/kit/window_settings.h"
#include "ui/windows/artwork_dialog.h"
#include "ui/windows/cell_height_font.h"
#include "ui/windows/picture_blur.h"

namespace ui {
namespace windows {

namespace {

constexpr int kDefaultX = 50;
constexpr int kDefaultY = 50;
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
constexpr int kCaptionCellHeight = 12;
constexpr int kCaptionTop = 188;  // the caption covers the lower 12 pixels of the picture
// The alpha of 0xC0 (192 of 255) lets about a quarter of the picture show through.
constexpr QRgb kCaptionBackground = 0xC0080808;
constexpr QRgb kCaptionText = 0xC0C0C0C0;

const QString kTitleLoading = QStringLiteral("Preview artwork | Loading...");
const QString kTitleDone = QStringLiteral("Preview artwork");

// Wraps the thumbnail's pixels without copying them, so the image must not outlive the thumbnail;
// callers use it inside WithThumbnails. A line is 200 * 4 = 800 bytes.
QImage ThumbImage(const ArtworkThumb& thumb) {
  return QImage(reinterpret_cast<const uchar*>(thumb.picture->data()), kThumbnailSize, kThumbnailSize,
                kThumbnailSize * 4, QImage::Format_RGB32);
}

int VirtualKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_PageUp:
      return kVkPageUp;
    case Qt::Key_PageDown:
      return kVkPageDown;
    case Qt::Key_End:
      return kVkEnd;
    case Qt::Key_Home:
      return kVkHome;
    case Qt::Key_Up:
      return kVkUp;
    case Qt::Key_Down:
      return kVkDown;
    default:
      return 0;
  }
}

// Qt's "Sub" actions move towards the minimum, which is up in a vertical bar. An action without a
// counterpart becomes kOther.
ScrollBarCode CodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollBarCode::kLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollBarCode::kLineDown;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollBarCode::kPageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollBarCode::kPageDown;
    case QAbstractSlider::SliderMove:
      return ScrollBarCode::kThumbTrack;
    case QAbstractSlider::SliderToMinimum:
      return ScrollBarCode::kTop;
    case QAbstractSlider::SliderToMaximum:
      return ScrollBarCode::kBottom;
    default:
      return ScrollBarCode::kOther;
  }
}

}  // namespace

// The client area the thumbnails are painted on (black behind them).
class ArtworkView : public QWidget {
 public:
  explicit ArtworkView(ArtworkDialog* dialog) : QWidget(dialog), dialog_(dialog) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keyboard focus stays with the dialog, whose keyPressEvent does the scrolling.
    setFocusPolicy(Qt::NoFocus);
    captionFont_ = FontWithCellHeight("Arial", kCaptionCellHeight);
  }
  const QFont& captionFont() const { return captionFont_; }

 protected:
  void paintEvent(QPaintEvent*) override { dialog_->PaintView(this); }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) dialog_->PressAt(event->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) dialog_->Release();
  }
  void wheelEvent(QWheelEvent* event) override {
    dialog_->OnWheel(event->angleDelta().y());
    event->accept();
  }

 private:
  ArtworkDialog* dialog_;
  QFont captionFont_;
};

// Sends the scroll bar's own wheel turns the window's way (0.3 page a notch).
class WheelToDialog : public QObject {
 public:
  WheelToDialog(QObject* parent, std::function<void(int)> onWheel)
      : QObject(parent), onWheel_(std::move(onWheel)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    onWheel_(static_cast<QWheelEvent*>(event)->angleDelta().y());
    // Swallows the event; otherwise the bar would also scroll by its own wheel step.
    return true;
  }

 private:
  std::function<void(int)> onWheel_;
};

ArtworkDialog::ArtworkDialog(QWidget* owner, std::vector<std::string> paths, std::vector<int> rowIndexes)
    : ToolWindow(owner) {
  UsePopupFrame(this);
  setWindowTitle(kTitleLoading);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);

  view_ = new ArtworkView(this);
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->setSingleStep(30);
  // The filter is a child of the bar and is deleted with it.
  scrollBar_->installEventFilter(new WheelToDialog(scrollBar_, [this](int delta) { OnWheel(delta); }));
  connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) { OnScrollBarAction(action); });
  connect(scrollBar_, &QScrollBar::valueChanged, view_, [this] { view_->update(); });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(scrollBar_);

  PlaceWindowFrame(this, QRect(ReadSetting(kWindowSection, "preview_artwork_wnd_x", kDefaultX),
                               ReadSetting(kWindowSection, "preview_artwork_wnd_y", kDefaultY),
                               ReadSetting(kWindowSection, "preview_artwork_wnd_w", kDefaultWidth),
                               ReadSetting(kWindowSection, "preview_artwork_wnd_h", kDefaultHeight)));
  // No thumbnail exists yet, so the range starts empty; paints widen it as pictures arrive.
  SetScrollBar(0, 0);

  search_.Start(std::move(paths), std::move(rowIndexes));
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_.start(kPreviewArtworkTimerMs);
}

ArtworkDialog::~ArtworkDialog() { ShutDownOnce(); }

QWidget* ArtworkDialog::view() const { return view_; }

// The maximum comes from the member because the bar's own maximum is already reduced by the page.
ScrollState ArtworkDialog::scrollState() const {
  return ScrollState{scrollMaximum_, kThumbnailPage, scrollBar_->value()};
}

// `maximum` is the end of the content, while Qt wants the last reachable position, hence maximum -
// page + 1: with a page of 100, a maximum of 1000 would give the range 0 to 901. Content shorter
// than a page gives 0 to 0, which leaves nothing to scroll.
void ArtworkDialog::SetScrollBar(int maximum, int position) {
  scrollMaximum_ = maximum;
  const ScrollState state{maximum, kThumbnailPage, position};
  // PaintView calls this, and a valueChanged signal would request another repaint from inside the
  // paint.
  const QSignalBlocker quiet(scrollBar_);
  scrollBar_->setRange(0, std::max(0, maximum - kThumbnailPage + 1));
  scrollBar_->setPageStep(kThumbnailPage);
  scrollBar_->setValue(ClampToScrollBar(position, state));
}

void ArtworkDialog::ScrollTo(int position) {
  scrollBar_->setValue(ClampToScrollBar(position, scrollState()));
  // Repaints even when the position is unchanged and valueChanged stays silent; Qt merges repeated
  // requests into one paint.
  view_->update();
}

void ArtworkDialog::PaintView(QWidget* view) {
  QPainter painter(view);
  painter.fillRect(view->rect(), Qt::black);
  // The lock is held through layout and drawing, so the list cannot grow in between and thumbs[k]
  // keeps matching thumbRects_[k]. This relies on the layout giving one point per thumbnail. The
  // search thread waits with its next append until the paint is done.
  search_.WithThumbnails([&](const std::vector<std::unique_ptr<ArtworkThumb>>& thumbs) {
    // Laid out anew at every paint, so scrolling never accumulates offsets.
    const ThumbnailGrid grid = LayoutThumbnails(static_cast<int>(thumbs.size()), view->width());
    const int position = scrollBar_->value();
    thumbRects_.clear();
    for (const GridPoint& point : grid.topLeft) {
      // From content to view coordinates: a thumbnail at y 410 with the bar at 300 lands at y 110.
      thumbRects_.emplace_back(point.x, point.y - position, kThumbnailSize, kThumbnailSize);
    }
    // The content height changes with the number of thumbnails and with the view's width, so the
    // range is renewed here.
    SetScrollBar(grid.contentHeight, position);

    const QFont& font = static_cast<ArtworkView*>(view)->captionFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    for (size_t k = 0; k < thumbs.size(); ++k) {
      const QRect& rect = thumbRects_[k];
      // Off-screen thumbnails are not drawn, but their rectangles stay in the list to keep the
      // indexes aligned.
      if (!rect.intersects(view->rect())) continue;
      painter.drawImage(rect.topLeft(), ThumbImage(*thumbs[k]));
      if (static_cast<int>(k) == pressed_ && !pressedBlur_.isNull())
        painter.drawImage(rect.topLeft(), pressedBlur_);

      const QString caption = QString::fromStdString(ShortenCaption(thumbs[k]->caption));
      // The band is the 200 - 188 = 12 pixel strip at the bottom. The dark box in it is only as
      // wide as the text: 80 pixels for an 80 pixel caption, but 200 for one of 260.
      const QRect band(rect.left(), rect.top() + kCaptionTop, rect.width(), rect.height() - kCaptionTop);
      const QRect box(band.left(), band.top(), std::min(band.width(), metrics.horizontalAdvance(caption)),
                      band.height());
      // Without the matching restore, the clip would carry over and cut the next thumbnail's
      // picture down to this band.
      painter.save();
      painter.setClipRect(band);
      painter.fillRect(box, QColor::fromRgba(kCaptionBackground));
      painter.setPen(QColor::fromRgba(kCaptionText));
      painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
      painter.restore();
    }
  });
}

// Takes the focus even when the click misses, then tests the rectangles of the last paint, so the
// hit matches what is on screen. The blurred copy is made once here and reused by paints until
// Release.
void ArtworkDialog::PressAt(QPoint point) {
  setFocus();
  activateWindow();
  for (size_t k = 0; k < thumbRects_.size(); ++k) {
    if (!thumbRects_[k].contains(point)) continue;
    pressed_ = static_cast<int>(k);
    search_.WithThumbnails([&](const std::vector<std::unique_ptr<ArtworkThumb>>& thumbs) {
      if (k < thumbs.size()) pressedBlur_ = BlurredCopy(ThumbImage(*thumbs[k]));
    });
    view_->update(thumbRects_[k]);
    return;
  }
}

void ArtworkDialog::Release() {
  if (pressed_ < 0) return;
  const size_t k = static_cast<size_t>(pressed_);
  // Cleared before the repaint is requested, so the thumbnail is drawn plain again.
  pressed_ = -1;
  pressedBlur_ = QImage();
  if (k < thumbRects_.size()) view_->update(thumbRects_[k]);
}

void ArtworkDialog::OnWheel(int delta) { ScrollTo(WheelScrollPosition(delta, scrollState())); }

void ArtworkDialog::OnScrollBarAction(int action) {
  // The bar has moved its slider already; the window's own steps replace
  // that, measured from the position before the action.
  const int wanted = ScrollBarPosition(CodeOf(action), scrollBar_->sliderPosition(), scrollState());
  // While actionTriggered is being handled, value() is still the old position, and Qt adopts the
  // slider position as the value afterwards. Setting the slider position is therefore what
  // overrides Qt's own step.
  scrollBar_->setSliderPosition(wanted);
  view_->update();
}

void ArtworkDialog::keyPressEvent(QKeyEvent* event) {
  int position = 0;
  // A key that does not scroll goes on to the base class.
  if (KeyScrollPosition(VirtualKeyOf(event->key()), scrollState(), &position)) {
    ScrollTo(position);
    return;
  }
  ToolWindow::keyPressEvent(event);
}

void ArtworkDialog::resizeEvent(QResizeEvent* event) {
  ToolWindow::resizeEvent(event);
  // The number of columns depends on the width, and the paint works it out anew.
  view_->update();
}

void ArtworkDialog::OnTimer() {
  // The title doubles as the "finished" flag. With 3 paths, ticks that see 0 to 2 handled repaint;
  // the first to see 3 repaints once more, for pictures added since the last tick, and changes the
  // title. Later ticks skip both branches. An empty path list finishes at the first tick.
  if (search_.searchedCount() < search_.pathCount()) {
    view_->update();
  } else if (windowTitle() != kTitleDone) {
    view_->update();
    setWindowTitle(kTitleDone);
  }
  // The preview lives while it has the focus. It counts as having lost it
  // only after it first had it: the window system activates a new window a
  // moment after it is shown. Being moved or resized is no loss.
  if (isActiveWindow()) {
    wasActive_ = true;
  } else if (wasActive_ && !WindowManagerHoldsFocusOf(this)) {
    close();
  }
}

void ArtworkDialog::OnShutDown() {
  timer_.stop();
  // Joins the search thread, so this can wait for the step in progress. It also drops the
  // thumbnails, which is why the press state and rectangles that index them are reset below.
  search_.Stop();
  const QRect frame = WindowFrame(this);
  WriteWindowPosition(kWindowSection, "preview_artwork_wnd_x", "preview_artwork_wnd_y", frame.topLeft());
  WriteSetting(kWindowSection, "preview_artwork_wnd_w", frame.width());
  WriteSetting(kWindowSection, "preview_artwork_wnd_h", frame.height());
  pressed_ = -1;
  pressedBlur_ = QImage();
  thumbRects_.clear();
}

}  // namespace windows

PreviewArtworkWindow::PreviewArtworkWindow() = default;
PreviewArtworkWindow::~PreviewArtworkWindow() = default;

void PreviewArtworkWindow::Open(std::vector<std::string> paths, std::vector<int> rowIndexes,
                                QWidget* parent) {
  // Returning here leaves the new lists unused and starts no second search.
  if (slot_.FocusIfOpen()) return;
  slot_.Show(new windows::ArtworkDialog(parent, std::move(paths), std::move(rowIndexes)));
}

void PreviewArtworkWindow::Close() { slot_.Close(); }

QWidget* PreviewArtworkWindow::window() const { return slot_.get(); }

}  // namespace ui
