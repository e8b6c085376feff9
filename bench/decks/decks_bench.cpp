// Both decks hold a five-minute track (peaks files of 120,000 blocks written
// here, read the way a track load reads them); deck A plays forward, deck B
// in reverse. Each tick moves both positions by 33 ms, refreshes both panels
// as the main window's timer 1900 does and lets Qt paint what was
// invalidated.
//   bench_decks [ticks, default 900]
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/global_state_lock.h"
#include "engine/peaks_file.h"
#include "engine/player.h"
#include "platform/file_io.h"
#include "ui/decks/deck_panel.h"
#include "ui/decks/decks_view.h"
#include "ui/decks/waveform_view.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBlocksPerSecond = 400;
constexpr double kTrackSeconds = 300.0;
constexpr double kTickSeconds = 0.033;

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
  double sum = 0, max = 0;
  int count = 0;
  void Add(double value) {
    sum += value;
    max = std::max(max, value);
    ++count;
  }
  double Mean() const { return count ? sum / count : 0; }
};

std::string WritePeaks(const std::string& folder, const char* name) {
  const std::string path = folder + "/" + name;
  const int blocks = static_cast<int>(kTrackSeconds * kBlocksPerSecond);
  std::vector<float> values(static_cast<size_t>(blocks) * 2);
  for (int b = 0; b < blocks; ++b) {
    values[2 * b] = static_cast<float>(0.5 + 0.4 * std::sin(b / 70.0));
    values[2 * b + 1] = static_cast<float>(0.5 + 0.4 * std::cos(b / 50.0));
  }
  platform::FileWriter writer(path, 0);
  writer.Write(values.data(), static_cast<int>(values.size() * sizeof(float)));
  writer.Close();
  return path;
}

void LoadDeck(int index, const std::string& peaksPath, double position) {
  // Read before the lock, as a track load reads it.
  std::vector<unsigned char> peaks;
  engine::ReadPeaksFile(peaksPath, &peaks);
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  engine::Deck* deck = engine::DeckAt(index);
  deck->peaks = std::move(peaks);
  deck->peakBlocksPerSecond = kBlocksPerSecond;
  deck->loaded = true;
  deck->length = kTrackSeconds;
  deck->title = index == engine::kDeckA ? "Forward" : "Reverse";
  deck->artist = "Bench";
  deck->position.store(position);
  deck->hotCues = {{1, 10.5}, {3, 62.0}};
}

// Counts the paints of the waveform windows, so the figures are known to
// include them.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void Run(const char* label, const std::string& pathA, const std::string& pathB, int ticks) {
  LoadDeck(engine::kDeckA, pathA, 0.0);
  LoadDeck(engine::kDeckB, pathB, kTrackSeconds);

  QWidget main;
  main.resize(1024, 125);
  ui::DecksView view(&main, QRect(0, 0, 1024, 125));
  PaintCounter counter;
  view.PanelA()->WaveformWindow()->installEventFilter(&counter);
  view.PanelB()->WaveformWindow()->installEventFilter(&counter);
  main.show();
  // One untimed refresh first: the fonts' glyphs are loaded at the first text.
  view.RefreshDeckA();
  view.RefreshDeckB();
  QApplication::processEvents();
  counter.paints = 0;

  Figures tick, locked;
  ui::ArgbBitmap canvas;
  for (int i = 0; i < ticks; ++i) {
    {
      std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
      engine::DeckAt(engine::kDeckA)->position.store(i * kTickSeconds);
      engine::DeckAt(engine::kDeckB)->position.store(kTrackSeconds - i * kTickSeconds);
    }
    const Clock::time_point start = Clock::now();
    view.RefreshDeckA();
    view.RefreshDeckB();
    QApplication::processEvents();
    tick.Add(Microseconds(Clock::now() - start));

    // The locked part of a paint, timed on its own, for each waveform.
    for (QWidget* window : {view.PanelA()->WaveformWindow(), view.PanelB()->WaveformWindow()}) {
      canvas.Resize(window->width(), window->height());
      const Clock::time_point before = Clock::now();
      ui::CopyDeckWaveformLocked(canvas, window);
      locked.Add(Microseconds(Clock::now() - before));
    }
  }
  std::printf("%s\n", label);
  std::printf(
      "  refresh of both panels and waveforms: mean %.1f us, max %.1f us per tick (%d ticks, %.2f waveform "
      "paints per tick)\n",
      tick.Mean(), tick.max, ticks, static_cast<double>(counter.paints) / ticks);
  std::printf("  GlobalStateLock held per waveform paint: mean %.1f us, max %.1f us\n", locked.Mean(),
              locked.max);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 900;

  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_decks_XXXXXX";
  if (!mkdtemp(folder.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string pathA = WritePeaks(folder, "a.pk");
  const std::string pathB = WritePeaks(folder, "b.pk");

  engine::CreatePlayer();
  std::printf("Deck panels at a 1024-pixel-wide main window, offscreen, both decks moving 33 ms per tick\n");
  Run("peaks read into memory as a track load reads them", pathA, pathB, ticks);
  engine::DestroyPlayer();

  std::remove(pathA.c_str());
  std::remove(pathB.c_str());
  rmdir(folder.c_str());
  return 0;
}
