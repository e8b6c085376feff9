/*
 * Animates the credits in two halves: a timer tick draws them into an off-screen bitmap and moves
 * the animation on, and the child control's paint copies that bitmap to the screen. The dialog
 * owns the timer, the bitmap and the animation state that both halves share. AboutWindow creates
 * the dialog on opening and hands it the Ctrl query. The position is read from the settings in the
 * constructor and written back at shutdown.
 */
#include "ui/windows/about_window.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/control_id.h"
#include "ui/kit/window_settings.h"
#include "ui/windows/about_dialog.h"
#include "ui/windows/cell_height_font.h"

namespace ui {

namespace windows {

namespace {

constexpr int kDefaultX = 0;
constexpr int kDefaultY = 50;
constexpr int kCreditsFontCellHeight = 16;
constexpr QRgb kOpaqueBlack = 0xFF000000;
constexpr QRgb kCreditsGrey = 0x00C0C0C0;

}  // namespace

// The black area (control 1082) that shows the credits bitmap.
class CreditsControl : public QWidget {
 public:
  explicit CreditsControl(AboutDialog* dialog) : QWidget(dialog), dialog_(dialog) {
    // Qt then skips erasing the background, so PaintCredits has to cover the whole control itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override { dialog_->PaintCredits(this); }

 private:
  AboutDialog* dialog_;
};

AboutDialog::AboutDialog(QWidget* owner, std::function<bool()> ctrlHeld)
    : ToolWindow(owner), ctrlHeld_(std::move(ctrlHeld)) {
  setWindowTitle(QStringLiteral("About Bransomelle"));
  setAttribute(Qt::WA_OpaquePaintEvent);

  creditsControl_ = new CreditsControl(this);
  SetControlId(creditsControl_, kAboutCreditsControlId);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(creditsControl_);

  const int x = ReadSetting(kWindowSection, "about_wnd_x", kDefaultX);
  const int y = ReadSetting(kWindowSection, "about_wnd_y", kDefaultY);
  PlaceWindowFrame(this, QRect(x, y, kCreditsWidth, kCreditsHeight));

  blankRows_ = BlankRows(Credits());
  creditsBitmap_ = QImage(kCreditsWidth, kCreditsHeight, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, and a paint can come before the first tick.
  creditsBitmap_.fill(kOpaqueBlack);
  drawingRect_ = QRect(0, 0, kCreditsWidth, kCreditsHeight);

  creditsTimer_.setTimerType(Qt::PreciseTimer);
  connect(&creditsTimer_, &QTimer::timeout, this, [this] {
    ScrollCredits();
    creditsControl_->update();
  });
  creditsTimer_.start(kAboutCreditsTimerMs);
}

// Called here and not left to the base destructor, where a virtual call would no longer reach this
// class's OnShutDown.
AboutDialog::~AboutDialog() { ShutDownOnce(); }

void AboutDialog::ScrollCredits() {
  const QRect control = creditsControl_->geometry();
  const int centreX = control.width() / 2;

  creditsBitmap_.fill(kOpaqueBlack);
  // The font is made anew at every tick, as the credits font always was; it
  // costs little next to drawing the rows.
  const QFont font = FontWithCellHeight("Arial", kCreditsFontCellHeight);
  const QFontMetrics metrics(font);
  // The grey has a zero alpha byte so that the fade can be ORed in: a textAlpha of 128 gives
  // 0x80C0C0C0.
  const QColor textColour = QColor::fromRgba((static_cast<QRgb>(animation_.textAlpha) << 24) | kCreditsGrey);
  // Calling an empty std::function throws, so a missing query counts as Ctrl not held.
  const bool ctrlHeld = ctrlHeld_ ? ctrlHeld_() : false;

  // Rows are measured with the same font that draws them below, so each text fits the rectangle
  // made from its extent.
  lastLayout_ = LayoutCredits(Credits(), blankRows_, animation_.scrollOffset, centreX, ctrlHeld,
                              [&metrics](const char* text) {
                                const QSize size = metrics.size(Qt::TextSingleLine, QString::fromUtf8(text));
                                return TextExtent{size.width(), size.height()};
                              });
  {
    QPainter painter(&creditsBitmap_);
    painter.setFont(font);
    painter.setPen(textColour);
    for (const DrawnCredit& row : lastLayout_.drawn) {
      painter.drawText(QRect(row.x, row.y, row.extent.width, row.extent.height),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromUtf8(row.text));
    }
  }
  drawingRect_ = QRect(0, 0, control.width(), control.height());
  // Comes last: the rows above were drawn with the old offset and alpha, and the step shows at the
  // next tick.
  animation_.Advance(lastLayout_.rememberedBottom);
}

void AboutDialog::PaintCredits(QWidget* control) {
  QPainter painter(control);
  painter.fillRect(control->rect(), Qt::black);
  // The control may be larger than the bitmap; the part outside it keeps the black fill.
  const QRect source = drawingRect_.intersected(creditsBitmap_.rect());
  painter.drawImage(source.topLeft(), creditsBitmap_, source);
}

void AboutDialog::OnShutDown() {
  creditsTimer_.stop();
  const QRect frame = WindowFrame(this);
  WriteWindowPosition(kWindowSection, "about_wnd_x", "about_wnd_y", frame.topLeft());
}

}  // namespace windows

AboutWindow::AboutWindow()
    : ctrlHeld_([] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }) {}

AboutWindow::~AboutWindow() = default;

void AboutWindow::Open(QWidget* owner) {
  // An open dialog keeps its owner and its running credits.
  if (slot_.FocusIfOpen()) return;
  slot_.Show(new windows::AboutDialog(owner, ctrlHeld_));
}

void AboutWindow::Close() { slot_.Close(); }

QWidget* AboutWindow::window() const { return slot_.get(); }

// An open dialog holds its own copy, so a new query takes effect at the next opening.
void AboutWindow::SetCtrlHeldQuery(CtrlHeldQuery query) { ctrlHeld_ = std::move(query); }

}  // namespace ui
