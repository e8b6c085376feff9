/*
 * Writes a generated library as the automatic playlist, opens a real panel on it and drives that
 * panel through finding, moving, selecting, sorting, removing, saving, quitting and starting
 * again. Each action is timed together with the events it leaves pending. The actions run in a
 * fixed order on one panel, and many depend on the selection, row order or row count left by the
 * one before. Work the panel hands over goes through two host callbacks, to the file tasks and to
 * a pending save, and the bench waits for both before relying on their results.
 */
#include "library_bench.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "playlist/automatic_playlist.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_rows.h"
#include "ui/playlist/find_window.h"
#include "ui/playlist/playlist_column_table.h"
#include "ui/playlist/playlist_list_view.h"
#include "ui/playlist/playlist_panel.h"
#include "ui/playlist/program_file_tasks.h"

namespace bench {
namespace {

using ::playlist::PlaylistRows;

constexpr int kLibraryRows = 200000;
// Fewer files than rows, so each existing file appears in several hundred rows.
constexpr int kDistinctFiles = 300;
constexpr int kMissingEvery = 100;    // 1% of the rows name a file that is not there
constexpr int kPageDownRepeats = 90;  // a key held 3 s at 30 repeats a second

double Seconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

// The action, then the events it leaves (the repaint), as one stretch of the
// UI thread.
template <typename Action>
double UiSeconds(const Action& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  QCoreApplication::processEvents();
  return Seconds(std::chrono::steady_clock::now() - start);
}

void Print(const char* action, double seconds) { std::printf("  %-36s %7.3f s\n", action, seconds); }

// Title words: "amber" in 20% of the files, "coral" in 5%, so that a find of
// either selects runs of rows spread over the whole list.
std::string TitleOf(int file) {
  // Remainders modulo 300 make 60 files amber and 15 coral. A file with remainder 1 modulo 20 is
  // never a multiple of 5, so the two tests cannot overlap.
  if (file % 5 == 0) return "Amber Waves " + std::to_string(file);
  if (file % 20 == 1) return "Coral Reef " + std::to_string(file);
  return "Track Title " + std::to_string(file);
}

// Must run before the panel is built, since the panel reads its rows from the path saved here.
// Only the files named by the other 99% of rows are created.
bool WriteLibrary(const std::string& root) {
  const std::string music = root + "/music";
  std::filesystem::create_directories(music);
  PlaylistRows rows;
  for (int i = 0; i < kLibraryRows; ++i) {
    const int file = i % kDistinctFiles;
    // Rows 99, 199, 299 and so on, 2000 in all. The row number is part of the name, so each
    // missing path is different.
    const bool missing = i % kMissingEvery == kMissingEvery - 1;
    const std::string name =
        missing ? "gone" + std::to_string(i) + ".flac" : "file" + std::to_string(file) + ".flac";
    const std::string path = music + "/" + name;
    // Filled by position, so the order must match the playlist's columns. A missing value at the
    // end would leave an empty cell without a compile error.
    const std::string cells[::playlist::kPlaylistColumnCount] = {
        file % 2 ? "MP3" : "FLAC",
        std::to_string(i + 1),
        TitleOf(file),
        "Artist " + std::to_string(file % 37),
        "Album " + std::to_string(file % 23),
        std::to_string(2 + file % 7) + ":" + std::to_string(10 + file % 50),
        "Genre " + std::to_string(file % 11),
        std::to_string(1 + file % 14),
        std::to_string(1970 + file % 50),
        std::to_string(128 + file % 5 * 64) + " kbit/s",
        "2",
        file % 3 ? "44100 Hz" : "48000 Hz",
        name,
        ".flac",
        std::to_string(3 + file % 40) + ".25 MB",
        "3f786850e387550fdab836ed7e6dc881de23" + std::to_string(1000 + file),
        path,
        "Comment for file " + std::to_string(file)};
    const int row = rows.InsertRow(-1, cells[0], i);
    for (int column = 1; column < ::playlist::kPlaylistColumnCount; ++column)
      rows.SetCell(row, column, cells[column]);
  }
  // One byte is enough: the cells above are made up, not read from tags, so the files need only
  // exist.
  for (int file = 0; file < kDistinctFiles; ++file)
    if (!(std::ofstream(music + "/file" + std::to_string(file) + ".flac") << "x")) return false;
  return ::playlist::SavePlaylist(rows, ::playlist::AutomaticPlaylistPath());
}

void Find(ui::playlist::PlaylistPanel& panel, QWidget& parent, const char* word) {
  // Escape may delete the window, and a QPointer then becomes null instead of dangling, which the
  // wait at the end relies on.
  QPointer<ui::playlist::FindWindow> window = new ui::playlist::FindWindow(panel, &parent);
  window->show();
  window->activateWindow();
  window->Edit()->setFocus();
  // Gives the edit field about a second to get the focus, then goes on regardless.
  for (int i = 0; i < 200 && QApplication::focusWidget() != window->Edit(); ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(5);
  }
  double longest = 0;
  const std::string text = word;
  // Types the word a letter at a time: "amber" searches for "a", "am", "amb" and so on. Calling
  // OnTimer directly puts each search inside the measured stretch, without the delay of a real
  // timer.
  for (size_t length = 1; length <= text.size(); ++length) {
    longest = std::max(longest, UiSeconds([&] {
                         window->Edit()->setText(QString::fromStdString(text.substr(0, length)));
                         window->OnTimer();
                       }));
  }
  std::string label = std::string("find \"") + word + "\", longest letter";
  Print(label.c_str(), longest);
  std::printf("    (%s)\n", window->windowTitle().toUtf8().constData());
  double steps = 0;
  for (int i = 0; i < 20; ++i)
    steps = std::max(steps, UiSeconds([&] { QTest::keyClick(window->Edit(), Qt::Key_Return); }));
  Print("  20 steps with Enter, longest", steps);
  Print("  close with Escape", UiSeconds([&] { QTest::keyClick(window->Edit(), Qt::Key_Escape); }));
  // Waits up to about half a second for the window to be deleted, so that it does not linger into
  // the next measurement.
  for (int i = 0; i < 100 && window; ++i) QTest::qWait(5);
}

}  // namespace

bool RunLibraryBench(const std::string& root, QWidget& parent) {
  if (!WriteLibrary(root)) return false;
  std::printf("library: %d rows of %d files, 1%% missing, every column filled\n", kLibraryRows,
              kDistinctFiles);
  std::printf("each action with its longest time on the UI thread:\n");

  // As in the program, removing missing files goes to the file tasks.
  ui::playlist::ProgramFileTasks tasks;
  // The tasks, the host and the pending save are declared before the panel, so they outlive it on
  // every return. The callbacks hold references to them and can still be called while the panel is
  // being destroyed.
  tasks.Start(&parent);
  ui::playlist::PlaylistPanelHost host;
  host.removeMissingFilesBehind = [&](std::vector<std::string> paths) {
    tasks.RequestFileTask(ui::FileTaskKind::RemoveMissingFiles, std::move(paths));
    return true;
  };
  // As in the program, the automatic playlist is written behind the quit.
  std::unique_ptr<::playlist::AutomaticPlaylistSave> pendingSave;
  host.saveAutomaticPlaylistBehind = [&](PlaylistRows rows) {
    pendingSave = std::make_unique<::playlist::AutomaticPlaylistSave>(std::move(rows));
  };
  // Held by pointer so that building and destroying the panel can each be timed as an action.
  std::unique_ptr<ui::playlist::PlaylistPanel> panel;
  Print("start (the automatic playlist read)", UiSeconds([&] {
          panel = std::make_unique<ui::playlist::PlaylistPanel>(&parent, host);
          panel->Window()->setGeometry(0, 0, 1200, 800);
          panel->Window()->show();
        }));
  std::printf("    (%d rows)\n", panel->Rows().RowCount());

  Find(*panel, parent, "amber");
  Find(*panel, parent, "coral");

  ui::playlist::PlaylistListView* view = panel->View();
  view->setFocus();
  // Page Down starts from the first row.
  panel->SetRowState(0, true, true);
  double pageDown = 0;
  for (int i = 0; i < kPageDownRepeats; ++i)
    pageDown = std::max(pageDown, UiSeconds([&] { QTest::keyClick(view, Qt::Key_PageDown); }));
  Print("Page Down held (90 repeats), longest", pageDown);
  std::printf("    (focus on row %d)\n", panel->Rows().FocusedRow());

  // The next four actions build on each other: Down ends the full selection, inverting then
  // selects all rows but one, and Shift+Down extends from there.
  Print("select all", UiSeconds([&] { panel->SelectAll(); }));
  Print("Down after select all", UiSeconds([&] { QTest::keyClick(view, Qt::Key_Down); }));
  Print("invert", UiSeconds([&] { panel->InvertSelection(); }));
  Print("Shift+Down with all but one selected",
        UiSeconds([&] { QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier); }));
  Print("select none", UiSeconds([&] { panel->SelectNone(); }));
  Print("shuffle", UiSeconds([&] { panel->Randomize(); }));
  double longestSort = 0;
  // Each sort starts from the order the previous one left, the first from the shuffled rows.
  for (int column = 0; column < ::playlist::kPlaylistColumnCount; ++column) {
    const double seconds = UiSeconds([&] { panel->SortByColumn(column); });
    longestSort = std::max(longestSort, seconds);
    const std::string label = std::string("sort by ") + ui::playlist::Columns()[column].title;
    Print(label.c_str(), seconds);
  }
  Print("reverse", UiSeconds([&] { panel->Reverse(); }));
  // Taken before the hand-over, as the loop below recognises the removal by a changed count.
  const int before = panel->Rows().RowCount();
  Print("remove missing files: hand-over", UiSeconds([&] { panel->RemoveMissingFiles(); }));
  double removal = 0;
  const auto handedOver = std::chrono::steady_clock::now();
  // Both conditions are needed: the tasks may look idle before the request has begun, and the
  // count may change while they are still busy. After 60 s the loop gives up and the figures are
  // printed as they stand.
  while (tasks.IsBusy() || panel->Rows().RowCount() == before) {
    // Each pass includes the 1 ms wait itself, so the longest one shows how long the UI thread was
    // held by the removal.
    removal = std::max(removal, UiSeconds([] { QTest::qWait(1); }));
    if (std::chrono::steady_clock::now() - handedOver > std::chrono::seconds(60)) break;
  }
  Print("  the rows removed, longest", removal);
  std::printf("    (all done %.3f s after the hand-over)\n",
              Seconds(std::chrono::steady_clock::now() - handedOver));
  // With 2000 missing rows gone, 198000 should remain. The next start is checked against this
  // count.
  const int kept = panel->Rows().RowCount();
  std::printf("    (%d rows left)\n", kept);
  Print("save playlist", UiSeconds([&] { panel->SavePlaylist(root + "/saved.bpl", nullptr); }));
  {
    PlaylistRows copy;
    ::playlist::LoadPlaylist(copy, root + "/saved.bpl");
    // Loading stays outside the timing. The move puts the rows in a local that dies inside the
    // action, so only the freeing is measured.
    Print("(rows of a playlist freed)", UiSeconds([&] { PlaylistRows gone = std::move(copy); }));
  }
  const auto quit = std::chrono::steady_clock::now();
  Print("quit: the panel gone", UiSeconds([&] { panel.reset(); }));
  // Destroying the panel is expected to have filled pendingSave through the host callback. If it
  // did not, this is false and the line below says so. Finishing here also matters for the next
  // start, which reads the same file.
  const bool saved = pendingSave && pendingSave->Finish();
  std::printf("    (the automatic playlist whole on disk %.3f s after the quit began%s)\n",
              Seconds(std::chrono::steady_clock::now() - quit), saved ? "" : ", NOT SAVED");
  pendingSave.reset();
  Print("next start", UiSeconds([&] {
          panel = std::make_unique<ui::playlist::PlaylistPanel>(&parent, host);
          panel->Window()->show();
        }));
  std::printf("    (%d rows, %s)\n", panel->Rows().RowCount(),
              panel->Rows().RowCount() == kept ? "every row" : "ROWS LOST");
  // Emptied first, so that the panel does not hand over the whole library again as it goes.
  panel->Clear();
  panel.reset();
  return true;
}

}  // namespace bench
