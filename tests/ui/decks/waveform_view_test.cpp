// The waveform window: play-head, corner marks and the deck's image, as it
// paints on screen.
#include "ui/decks/waveform_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "decks_test_support.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "platform/file_io.h"
#include "ui/decks/deck_panel.h"
#include "ui/decks/deck_waveform.h"
#include "ui/decks/decks_view.h"

namespace {

using decks_test::BarRows;

ui::ArgbBitmap Grab(QWidget* window) { return ui::ArgbBitmap(window->grab().toImage()); }

// Background, the red line at w/2 and the eight corner marks: all a window
// shows without a track.
ui::ArgbBitmap FrameOnly(int w, int h) {
  ui::ArgbBitmap frame(w, h);
  frame.Fill(ui::kWaveformBackground);
  frame.Line(w / 2, 0, w / 2, h - 1, ui::kWaveformPlayHead);
  const uint32_t c = ui::kWaveformCornerMark;
  for (int i = 0; i <= 10; ++i) {
    frame.SetPixel(i, 0, c);
    frame.SetPixel(0, i, c);
    frame.SetPixel(w - 1 - i, 0, c);
    frame.SetPixel(w - 1, i, c);
    frame.SetPixel(0, h - 1 - i, c);
    frame.SetPixel(i, h - 1, c);
    frame.SetPixel(w - 1, h - 1 - i, c);
    frame.SetPixel(w - 1 - i, h - 1, c);
  }
  return frame;
}

void ExpectSameImage(const ui::ArgbBitmap& actual, const ui::ArgbBitmap& expected) {
  ASSERT_EQ(actual.width(), expected.width());
  ASSERT_EQ(actual.height(), expected.height());
  int differing = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if (actual.GetPixel(x, y) != expected.GetPixel(x, y) && differing++ < 5)
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << actual.GetPixel(x, y) << " not "
                      << expected.GetPixel(x, y);
  EXPECT_EQ(differing, 0);
}

// Counts the paint events a window receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) { window->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class WaveformViewTest : public decks_test::PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    path_ = folder_.File("a.pk");
    decks_test::WritePeaksFile(path_, decks_test::NumberedBlocks(2000));
    view_ = std::make_unique<ui::DecksView>(nullptr, QRect(0, 0, 1024, 125));
  }
  void TearDown() override {
    view_.reset();
    PlayerFixture::TearDown();
  }
  void LoadDeckA(double position) {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    decks_test::MakeDeckShowPeaks(*engine::DeckAt(engine::kDeckA), path_, position);
  }
  QWidget* WaveformA() { return view_->PanelA()->WaveformWindow(); }

  std::string path_;
  std::unique_ptr<ui::DecksView> view_;
};

TEST_F(WaveformViewTest, WithoutATrackOnlyTheFrame) {
  ExpectSameImage(Grab(WaveformA()), FrameOnly(332, 100));
  ExpectSameImage(Grab(view_->PanelB()->WaveformWindow()), FrameOnly(337, 100));
  // A window that belongs to no panel finds no deck, even with tracks loaded.
  LoadDeckA(1.0);
  ui::WaveformView stray;
  stray.resize(200, 50);
  ExpectSameImage(Grab(&stray), FrameOnly(200, 50));
}

TEST_F(WaveformViewTest, ShowsTheDecksPeaksAroundThePlayHead) {
  LoadDeckA(0.0);
  const ui::ArgbBitmap shown = Grab(WaveformA());
  // w = 332: the play-head at 166 covers block 0; block 1 is right of it.
  EXPECT_EQ(shown.GetPixel(166, 50), ui::kWaveformPlayHead);
  EXPECT_EQ(BarRows(shown, 165, 11, 88), std::make_pair(-1, -1));
  // Block 1 is 1/64: a bar of no height, one pixel at row 24; channel 2
  // (10/64) rows 73 to 80.
  EXPECT_EQ(BarRows(shown, 167, 11, 49), std::make_pair(24, 24));
  EXPECT_EQ(BarRows(shown, 167, 50, 88), std::make_pair(73, 80));
  // The corners stay marked over the bars.
  EXPECT_EQ(shown.GetPixel(331, 0), ui::kWaveformCornerMark);
  EXPECT_EQ(shown.GetPixel(321, 99), ui::kWaveformCornerMark);

  // An ejected deck shows only the frame at the next paint.
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::EjectDeckA();
  }
  ExpectSameImage(Grab(WaveformA()), FrameOnly(332, 100));
}

TEST_F(WaveformViewTest, OddWidthLeavesTheLastColumnEmpty) {
  LoadDeckA(0.0);
  WaveformA()->setGeometry(5, 5, 401, 100);
  const ui::ArgbBitmap shown = Grab(WaveformA());
  EXPECT_EQ(shown.GetPixel(200, 30), ui::kWaveformPlayHead);
  // The deck's image has block 200 in column 400, but that column is not
  // copied: only background between the corner marks.
  const engine::Deck& deck = DeckAtIndex(engine::kDeckA);
  ASSERT_EQ(deck.waveformBitmap.width, 401);
  EXPECT_NE(BarRows(deck.waveformBitmap, 400, 0, 49), std::make_pair(-1, -1));
  EXPECT_EQ(BarRows(shown, 400, 11, 88), std::make_pair(-1, -1));
  EXPECT_NE(BarRows(shown, 399, 11, 49), std::make_pair(-1, -1));
}

// A disk that takes its time: each read waits 300 ms, and meanwhile another
// thread tries to take the GlobalStateLock, as the deck worker would.
std::atomic<int> g_slowReads{0};
std::atomic<int> g_readsThatHeldTheLock{0};

ssize_t SlowRead(int fd, void* buffer, size_t bytes, off_t offset) {
  g_slowReads++;
  if (!decks_test::AnotherThreadTakesTheGlobalStateLockWithin(std::chrono::milliseconds(300)))
    g_readsThatHeldTheLock++;
  return ::pread(fd, buffer, bytes, offset);
}

TEST_F(WaveformViewTest, APaintOnASlowDiskLeavesTheLockFree) {
  LoadDeckA(0.0);
  platform::SetFileReadCall(&SlowRead);
  g_slowReads = 0;
  g_readsThatHeldTheLock = 0;
  const ui::ArgbBitmap shown = Grab(WaveformA());
  platform::SetFileReadCall(nullptr);
  EXPECT_EQ(g_readsThatHeldTheLock.load(), 0) << "of " << g_slowReads.load() << " slow reads";
  // The picture is still the track's.
  EXPECT_EQ(BarRows(shown, 167, 50, 88), std::make_pair(73, 80));
}

}  // namespace

namespace {

TEST_F(WaveformViewTest, TheRefreshRepaintsAWaveformOnlyWhenItsPictureChanges) {
  view_->Window()->show();
  PaintCounter a(WaveformA());
  PaintCounter b(view_->PanelB()->WaveformWindow());
  const auto refresh = [&] {
    view_->RefreshDeckA();
    view_->RefreshDeckB();
    QApplication::processEvents();
  };
  refresh();
  const auto setDeckA = [](auto change) {
    return [change] {
      std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
      change(*engine::DeckAt(engine::kDeckA));
    };
  };
  const auto positionA = [&](double seconds) {
    return setDeckA([seconds](engine::Deck& deck) { deck.position.store(seconds); });
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool repaintsA;
  } steps[] = {
      {"nothing changed", [] {}, false},
      {"a track loaded", [&] { LoadDeckA(1.0); }, true},
      {"nothing changed, track loaded", [] {}, false},
      {"the same hundredth of a second", positionA(1.004), false},
      {"the next hundredth", positionA(1.01), true},
      {"the fader moved", setDeckA([](engine::Deck& deck) { deck.faderDb.store(-6.0); }), false},
      {"the deck ejected",
       [] {
         std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
         engine::EjectDeckA();
       },
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int aBefore = a.paints;
    const int bBefore = b.paints;
    step.change();
    refresh();
    if (step.repaintsA)
      EXPECT_GT(a.paints, aBefore);
    else
      EXPECT_EQ(a.paints, aBefore);
    EXPECT_EQ(b.paints, bBefore) << "deck B, idle and empty, was repainted";
  }
}

}  // namespace
