// The file tasks: the order of requests, folder tasks with their scan, files
// and playlist tasks, cancelling, the progress figures, and the hand-over of
// rows to the panel on the UI thread while the UI changes the rows.
#include "playlist/file_tasks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "platform/message_service.h"
#include "playlist/playlist_file.h"
#include "playlist_test_support.h"
#include "ui/kit/control_id.h"
#include "ui/playlist/file_tasks_progress_window.h"
#include "ui/playlist/program_file_tasks.h"
#include "ui/playlist/ui_thread_call.h"

namespace {

using namespace ::playlist;
using Names = std::vector<std::string>;

// Without a slash rfind gives npos, and adding 1 wraps it to 0, so a bare name comes back whole.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Cells that tell which file they came from.
RowCells CellsOf(const std::string& path) {
  // Title and comment both derive from the path, so a test can tell whether the cells of a row
  // still belong together.
  RowCells cells;
  cells[kColumnType] = "FLAC";
  cells[kColumnTitle] = NameOf(path);
  cells[kColumnFilePath] = path;
  cells[kColumnComment] = "comment of " + path;
  return cells;
}

// Stands in for the panel: it notes each call in order and holds the rows it is handed. It has no
// lock, so a test must read it only when no task is running on another thread.
class RecordingTarget : public FileTaskTarget {
 public:
  bool ClearPlaylist() override {
    log.push_back("clear");
    rows.DeleteAllRows();
    return true;
  }
  bool SetRedraw(bool on) override {
    log.push_back(on ? "redraw on" : "redraw off");
    return true;
  }
  bool AppendRows(PlaylistRows& batch) override {
    // The count is noted before the rows are taken out of the batch.
    log.push_back("append " + std::to_string(batch.RowCount()));
    rows.TakeRowsFrom(batch);
    return true;
  }
  bool ReportLoadFailure(const std::string& path) override {
    log.push_back("failure " + path);
    return true;
  }
  bool RemoveRowsWithPaths(const std::vector<std::string>& paths) override {
    // Only the paths are noted and the rows stay, so the tests check what the task asked for, not
    // the removal itself.
    for (const std::string& path : paths) log.push_back("remove " + path);
    return true;
  }
  Names log;
  PlaylistRows rows;
};

class PlaylistFileTasks : public ::testing::Test {
 protected:
  // The ASSERT macros return from the function they stand in, so this helper has to be void, and a
  // failure here does not end the test that called it.
  void Touch(const std::string& path) { ASSERT_TRUE(testsupport::WriteFileBytes(path, "x")) << path; }
  void Folder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }
  // The reader looks up onRead at each read, so a test can set or replace it after the tasks were
  // built. The path is recorded first, which means that refused files also appear in the read
  // list.
  FileTasks::RowReader Reader() {
    return [this](const std::string& path) -> std::optional<RowCells> {
      read.push_back(path);
      // Calling an empty std::function throws, and many tests set none.
      if (onRead) onRead(path);
      // An empty optional means that no row comes from this file. The word is sought in the whole
      // path, so a folder with that name would refuse all its files.
      if (path.find("refused") != std::string::npos) return std::nullopt;
      return CellsOf(path);
    };
  }

  testsupport::TempDir dir_;
  RecordingTarget target_;
  Names read;
  std::function<void(const std::string&)> onRead;
};

TEST_F(PlaylistFileTasks, PendingRequestsAreServedInTheirOrderOnePerTurn) {
  Folder(dir_.File("a"));
  Touch(dir_.File("a/a.flac"));
  Folder(dir_.File("b"));
  Touch(dir_.File("b/b.mp3"));
  Names playlistsRead;
  // A playlist reader of the test's own takes the place of real loading, so the two playlist files
  // need not exist.
  FileTasks tasks(target_, Reader(), [&](PlaylistRows&, const std::string& path) {
    playlistsRead.push_back(path);
    return 1;
  });
  // The file and folder requests are made in the reverse of the order in which they are served, so
  // serving them first come, first served would fail. Each kind has its own pending request.
  tasks.RequestFileTask(FileTaskKind::kLoadPlaylists, {"p1.bpl", "p2.bpl"});
  tasks.RequestFileTask(FileTaskKind::kAddFiles, {"y1.mp3", "y2.mp3"});
  tasks.RequestFileTask(FileTaskKind::kAddFolder, {dir_.File("b")});
  tasks.RequestFileTask(FileTaskKind::kOpenFiles, {"x1.flac", "x2.flac"});
  tasks.RequestFileTask(FileTaskKind::kOpenFolder, {dir_.File("a")});
  // The earlier request of this kind must survive: y1 and y2 are still read below.
  tasks.RequestFileTask(FileTaskKind::kAddFiles, {});  // requests nothing

  // One call serves one request, so only the opened folder has been read after it. The loop below
  // goes on until a call finds nothing pending.
  EXPECT_TRUE(tasks.RunPendingRequest());
  EXPECT_EQ(read, (Names{dir_.File("a/a.flac")}));
  while (tasks.RunPendingRequest()) {
  }
  EXPECT_EQ(read,
            (Names{dir_.File("a/a.flac"), "x1.flac", "x2.flac", dir_.File("b/b.mp3"), "y1.mp3", "y2.mp3"}));
  EXPECT_EQ(playlistsRead, (Names{"p1.bpl", "p2.bpl"}));
  // Opening a folder, opening files and loading playlists clear the list once each; the two adding
  // tasks do not.
  EXPECT_EQ(std::count(target_.log.begin(), target_.log.end(), "clear"), 3);
  EXPECT_FALSE(tasks.IsBusy());
  EXPECT_EQ(tasks.Progress().foundCount, 0);
}

TEST_F(PlaylistFileTasks, AFolderTaskScansThenAddsInPathOrder) {
  // The names probe the scan's filter: wav and a bak ending are left out, while MP3 in capitals is
  // taken. The refused file passes the filter but yields no row, which leaves three.
  Folder(dir_.File("music"));
  Touch(dir_.File("music/b.mp3"));
  Touch(dir_.File("music/A.flac"));
  Touch(dir_.File("music/d.wav"));
  Touch(dir_.File("music/e.mp3.bak"));
  Touch(dir_.File("music/refused.flac"));  // no tagger takes it
  Folder(dir_.File("music/sub"));
  Touch(dir_.File("music/sub/c.MP3"));
  FileTasks tasks(target_, Reader());
  std::vector<FileTasksProgress> duringScan;
  // The hook runs while the scan is going on and takes a copy of the progress each time, for the
  // checks after the task.
  tasks.SetScanEntryHook([&] { duringScan.push_back(tasks.Progress()); });
  onRead = [&](const std::string&) { EXPECT_TRUE(tasks.IsBusy()); };

  // The slash at the end must not be doubled in the paths that the rows receive.
  tasks.RequestFileTask(FileTaskKind::kOpenFolder, {dir_.File("music/")});
  tasks.RunPendingRequest();
  EXPECT_EQ(pltest::Titles(target_.rows), (Names{"A.flac", "b.mp3", "c.MP3"}));
  EXPECT_EQ(target_.rows.Cell(2, kColumnFilePath), dir_.File("music/sub/c.MP3"));
  // The rows arrive as one batch between switching redraw off and on again.
  EXPECT_EQ(target_.log, (Names{"clear", "redraw off", "append 3", "redraw on"}));
  ASSERT_FALSE(duringScan.empty());
  for (const FileTasksProgress& progress : duringScan) {
    EXPECT_TRUE(progress.scanning);
    EXPECT_EQ(FileTasksPercent(progress), -1);  // the bar waits for the scan
  }
  EXPECT_FALSE(tasks.IsBusy());
  EXPECT_FALSE(tasks.IsScanning());
}

TEST_F(PlaylistFileTasks, CancellingKeepsWhatWasAddedAndAScanAddsNothing) {
  Folder(dir_.File("music"));
  for (const char* name : {"1.flac", "2.flac", "3.flac", "4.flac"})
    Touch(dir_.File(std::string("music/") + name));
  // A row from before shows whether a cancelled task touched the list.
  target_.rows = pltest::MakeRows({"old"});
  FileTasks tasks(target_, Reader());

  // Cancels from within the scan, before any file is read. An opening task clears the list only
  // after its scan, so the old row survives.
  tasks.SetScanEntryHook([&] { tasks.Cancel(); });
  tasks.RequestFileTask(FileTaskKind::kOpenFolder, {dir_.File("music")});
  tasks.RunPendingRequest();
  EXPECT_TRUE(target_.log.empty());  // not even the clear
  EXPECT_EQ(pltest::Titles(target_.rows), (Names{"old"}));
  EXPECT_TRUE(read.empty());

  // Left in place, the hook would cancel the next scan as well.
  tasks.SetScanEntryHook(nullptr);
  // The cancel comes while the second file is being read. That file is still finished and added;
  // the third and fourth are never started.
  onRead = [&](const std::string& path) {
    if (NameOf(path) == "2.flac") tasks.Cancel();
  };
  tasks.RequestFileTask(FileTaskKind::kAddFolder, {dir_.File("music")});  // a new task clears cancel
  tasks.RunPendingRequest();
  EXPECT_EQ(pltest::Titles(target_.rows), (Names{"old", "1.flac", "2.flac"}));
  // Redraw has to come back on after a cancel too, or the target would be left with it switched
  // off.
  EXPECT_EQ(target_.log.back(), "redraw on");
  EXPECT_FALSE(tasks.IsBusy());
}

TEST_F(PlaylistFileTasks, FourFilesShowTwentyFiveToAHundredAndOneFileShowsNoProgress) {
  FileTasks tasks(target_, Reader());
  std::vector<int> percents;
  Names names;
  onRead = [&](const std::string&) {
    // The figures are taken during the read and already count the file in progress: the first of
    // four gives 25, the last 100.
    const FileTasksProgress progress = tasks.Progress();
    percents.push_back(FileTasksPercent(progress));
    names.push_back(progress.currentName);
  };
  tasks.RequestFileTask(FileTaskKind::kAddFiles, {"/m/a.flac", "/m/b.flac", "/m/c.flac", "/m/d.flac"});
  tasks.RunPendingRequest();
  EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(names, (Names{"a.flac", "b.flac", "c.flac", "d.flac"}));
  EXPECT_EQ(target_.log, (Names{"redraw off", "append 4", "redraw on"}));

  target_.log.clear();
  // A single file is read without the tasks counting as busy, and its row is appended without
  // switching redraw.
  onRead = [&](const std::string&) { EXPECT_FALSE(tasks.IsBusy()); };
  tasks.RequestFileTask(FileTaskKind::kOpenFiles, {"/m/x.flac"});
  tasks.RunPendingRequest();
  EXPECT_EQ(target_.log, (Names{"clear", "append 1"}));
  EXPECT_EQ(pltest::Titles(target_.rows), (Names{"x.flac"}));
}

TEST_F(PlaylistFileTasks, APlaylistThatCannotBeLoadedIsReportedAndEndsTheTask) {
  const std::string first = dir_.File("first.bpl");
  const std::string third = dir_.File("third.bpl");
  ASSERT_TRUE(SavePlaylist(pltest::MakeRows({"one", "two"}), first));
  ASSERT_TRUE(SavePlaylist(pltest::MakeRows({"three"}), third));
  target_.rows = pltest::MakeRows({"old"});
  FileTasks tasks(target_, Reader());
  // The missing file stands between two good ones: the rows of the first stay, and the third is
  // never loaded because the failure ends the task.
  tasks.RequestFileTask(FileTaskKind::kLoadPlaylists, {first, dir_.File("missing.bpl"), third});
  tasks.RunPendingRequest();
  EXPECT_EQ(pltest::Titles(target_.rows), (Names{"one", "two"}));
  EXPECT_EQ(target_.log, (Names{"clear", "append 2", "failure " + dir_.File("missing.bpl")}));
  EXPECT_EQ(LoadFailureText("/x/y.bpl"), "Bransomelle was unable to load:\n/x/y.bpl");

  target_.log.clear();
  // When the first file fails there is no clear, so the rows of the previous load are still there.
  tasks.RequestFileTask(FileTaskKind::kLoadPlaylists, {dir_.File("missing.bpl")});
  tasks.RunPendingRequest();
  EXPECT_EQ(target_.log, (Names{"failure " + dir_.File("missing.bpl")}));
  EXPECT_EQ(pltest::Titles(target_.rows), (Names{"one", "two"}));
}

// Runs the pending request, failing instead of hanging when a read waits for
// a FIFO's writer: a writer is then opened, which releases the read.
void RunWithoutWaitingForAWriter(FileTasks& tasks, const std::string& fifo) {
  // The async policy is needed: a deferred task would not start on its own, and waiting with a
  // limit would never find it ready.
  auto run = std::async(std::launch::async, [&] { tasks.RunPendingRequest(); });
  if (run.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
  ADD_FAILURE() << "the load waits for a writer of " << fifo;
  // Opening a FIFO for writing returns at once when a reader is waiting. Closing it again gives
  // that reader the end of the file, so the load can finish.
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  if (writer >= 0) ::close(writer);
  // The task must have ended before the caller looks at the target or destroys the tasks.
  run.wait();
}

// The list is cleared only once the first chosen file was opened and its
// header accepted; otherwise it keeps its rows and the failure is told.
TEST_F(PlaylistFileTasks, AFirstFileThatIsNoPlaylistKeepsTheList) {
  const std::string good = dir_.File("good.bpl");
  ASSERT_TRUE(SavePlaylist(pltest::MakeRows({"new"}), good));
  const std::string folder = dir_.File("folder.bpl");
  Folder(folder);
  const std::string fifo = dir_.File("fifo.bpl");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string noise = dir_.File("noise.bpl");
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(20240501);
  std::string bytes(65536, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  ASSERT_TRUE(testsupport::WriteFileBytes(noise, bytes));
  const std::string empty = dir_.File("empty.bpl");
  ASSERT_TRUE(testsupport::WriteFileBytes(empty, ""));

  FileTasks tasks(target_, Reader());
  for (const std::string& bad : {folder, fifo, noise, empty, dir_.File("missing.bpl")}) {
    // Each bad file is tried alone and followed by a good one. The second form shows that a later
    // file is not loaded in its place.
    for (const Names& chosen : {Names{bad}, Names{bad, good}}) {
      target_.rows = pltest::MakeRows({"old1", "old2"});
      target_.log.clear();
      tasks.RequestFileTask(FileTaskKind::kLoadPlaylists, chosen);
      // The FIFO is one of the files, so each load goes through the helper that can release a
      // stuck read.
      RunWithoutWaitingForAWriter(tasks, fifo);
      // The failure has to be the only entry; a clear before it would already have cost the user
      // the list.
      EXPECT_EQ(target_.log, (Names{"failure " + bad})) << bad << " of " << chosen.size();
      EXPECT_EQ(pltest::Titles(target_.rows), (Names{"old1", "old2"})) << bad;
      EXPECT_FALSE(tasks.IsBusy());
    }
  }

  // The opposite case: an accepted first file does clear the list. The same file chosen twice is
  // loaded twice and gives two rows.
  for (const Names& chosen : {Names{good}, Names{good, good}}) {
    target_.rows = pltest::MakeRows({"old1", "old2"});
    target_.log.clear();
    tasks.RequestFileTask(FileTaskKind::kLoadPlaylists, chosen);
    tasks.RunPendingRequest();
    EXPECT_EQ(target_.log.front(), "clear");
    EXPECT_EQ(pltest::Titles(target_.rows), Names(chosen.size(), "new"));
  }
}

TEST_F(PlaylistFileTasks, RemovingMissingFilesLooksAtEachPathAndNamesTheMissingOnes) {
  Touch(dir_.File("here.flac"));
  Folder(dir_.File("folder.flac"));
  FileTasks tasks(target_, Reader());
  tasks.RequestFileTask(FileTaskKind::kRemoveMissingFiles,
                        {dir_.File("here.flac"), dir_.File("gone.flac"), dir_.File("folder.flac")});
  EXPECT_TRUE(tasks.RunPendingRequest());
  // A folder counts as missing although it exists, since only regular files are kept. The paths
  // are named in the order they were given.
  EXPECT_EQ(target_.log, (Names{"remove " + dir_.File("gone.flac"), "remove " + dir_.File("folder.flac")}));
  EXPECT_FALSE(tasks.IsBusy());

  target_.log.clear();
  tasks.RequestFileTask(FileTaskKind::kRemoveMissingFiles, {dir_.File("here.flac")});
  tasks.RunPendingRequest();
  EXPECT_TRUE(target_.log.empty()) << "nothing missing, nothing asked of the playlist";
}

// --- The program's file tasks, with the panel and the UI thread ---------------

using pltest::RecordingMessages;

class PlaylistProgramFileTasks : public pltest::PanelTest {};

TEST_F(PlaylistProgramFileTasks, SortingWhileRowsArriveKeepsEveryRowWhole) {
  const std::string folder = dir_.File("many");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i)
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + "/track" + std::to_string(i) + ".flac", ""));
  auto& panel = MakePanel();
  // The reader runs on the tasks' own thread. The pause stretches 1500 files over at least 0.3
  // seconds, so that sorts fall between the hand-overs.
  ui::playlist::ProgramFileTasks tasks([](const std::string& path) -> std::optional<RowCells> {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return CellsOf(path);
  });
  tasks.Start(parent_.get());
  tasks.RequestFileTask(ui::FileTaskKind::AddFolder, {folder});
  // Waits until the task has begun, so that the sorting below runs while rows are arriving.
  ASSERT_TRUE(pltest::RunUntil([&] { return tasks.IsBusy(); }));
  int sorts = 0;
  const bool done = pltest::RunUntil(
      [&] {
        // The UI thread reorders and removes rows between hand-overs.
        panel.SortByColumn(kColumnTitle);
        if (++sorts % 7 == 0) panel.Reverse();
        // Both conditions are needed: the task can be idle while rows are still missing, and the
        // last rows can arrive before it has ended.
        return !tasks.IsBusy() && panel.Rows().RowCount() == kFiles;
      },
      // Generous: each sort of up to 1500 rows is slow under the sanitizers
      // on a loaded machine.
      120000);
  ASSERT_TRUE(done) << panel.Rows().RowCount();
  // With only a sort or two the test would have shown nothing about rows arriving in between.
  EXPECT_GT(sorts, 2);
  const PlaylistRows& rows = panel.Rows();
  for (int row = 0; row < rows.RowCount(); ++row) {
    // The path is the reference for its row: title and comment must derive from it, whatever order
    // the sorts left.
    const std::string path(rows.Cell(row, kColumnFilePath));
    ASSERT_EQ(rows.Cell(row, kColumnTitle), NameOf(path)) << row;
    ASSERT_EQ(rows.Cell(row, kColumnComment), "comment of " + path) << row;
  }
  EXPECT_TRUE(pltest::Numbered(rows));
}

// Removing missing files from the panel: its distinct paths go to the file
// tasks, and the rows of the missing ones go once they have been looked at.
TEST_F(PlaylistProgramFileTasks, MissingFilesAreLookedAtByTheFileTasks) {
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.File("here.flac"), "x"));
  ui::playlist::ProgramFileTasks tasks;
  tasks.Start(parent_.get());
  std::vector<std::string> handed;
  ui::playlist::PlaylistPanelHost host;
  host.removeMissingFilesBehind = [&](std::vector<std::string> paths) {
    // Copied before the paths are moved into the request.
    handed = paths;
    tasks.RequestFileTask(ui::FileTaskKind::RemoveMissingFiles, std::move(paths));
    return true;
  };
  // The panel is built here rather than by MakePanel because it needs the host with the callback
  // above.
  ui::playlist::PlaylistPanel panel(parent_.get(), host);
  PlaylistRows rows = pltest::MakeRows({"here", "gone", "here again", "gone again", "other"});
  for (int row : {0, 2}) rows.SetCell(row, kColumnFilePath, dir_.File("here.flac"));
  for (int row : {1, 3}) rows.SetCell(row, kColumnFilePath, dir_.File("gone.flac"));
  rows.SetCell(4, kColumnFilePath, dir_.File("other.flac"));
  panel.AppendRows(rows);
  panel.RemoveMissingFiles();
  // Five rows hold three different paths, each handed over once and in the order of its first row.
  EXPECT_EQ(handed, (Names{dir_.File("here.flac"), dir_.File("gone.flac"), dir_.File("other.flac")}));
  // The file other.flac is never created either, so three of the five rows go and the two that
  // share here.flac stay.
  ASSERT_TRUE(pltest::RunUntil([&] { return panel.Rows().RowCount() == 2 && !tasks.IsBusy(); }, 60000));
  EXPECT_EQ(pltest::Titles(panel.Rows()), (Names{"here", "here again"}));
  EXPECT_TRUE(pltest::Numbered(panel.Rows()));
  panel.Clear();  // the automatic playlist it writes stays small
}

// The program's end during a long add: the task stops after the file in
// progress, the rows read so far reach the panel (without the rest of the
// event loop running), and the thread has ended, all before the panel goes.
TEST_F(PlaylistProgramFileTasks, FinishingForExitKeepsTheRowsReadSoFarAndEndsTheThread) {
  const std::string folder = dir_.File("many");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  constexpr int kFiles = 400;
  // Starting at 1000 gives all names four digits, so path order is also number order and row n
  // must hold the file 1000 + n.
  for (int i = 0; i < kFiles; ++i)
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + "/" + std::to_string(1000 + i) + ".flac", ""));
  auto& panel = MakePanel();
  // Counted on the tasks' thread and read on this one, hence atomic. It is declared before the
  // tasks so that it outlives their thread.
  std::atomic<int> read{0};
  ui::playlist::ProgramFileTasks tasks([&](const std::string& path) {
    // 400 files at 2 milliseconds each take at least 0.8 seconds, which leaves time to stop the
    // task half way.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++read;
    return std::optional<RowCells>(CellsOf(path));
  });
  tasks.Start(parent_.get());
  tasks.RequestFileTask(ui::FileTaskKind::AddFolder, {folder});
  // Past the first hand-over, so that both handed and unhanded rows exist.
  ASSERT_TRUE(pltest::RunUntil([&] { return panel.Rows().RowCount() > 0 && read.load() > 20; }));

  tasks.FinishForExit();
  EXPECT_TRUE(tasks.Tasks().HasEnded());
  // No events are run between finishing and this count, so the rows must have been handed over by
  // the call itself.
  const int rows = panel.Rows().RowCount();
  EXPECT_EQ(rows, read.load()) << "every row read is in the panel";
  EXPECT_LT(rows, kFiles);
  // The rows must be an unbroken run from the first file: no gap where a batch was lost and none
  // added twice.
  for (int row = 0; row < rows; ++row)
    ASSERT_EQ(panel.Rows().Cell(row, kColumnTitle), std::to_string(1000 + row) + ".flac") << row;
  // Nothing is left for the event loop, and no later request runs.
  tasks.RequestFileTask(ui::FileTaskKind::AddFolder, {folder});
  // The condition never holds, so this simply runs events until the time limit, giving a late
  // request the chance to show itself.
  pltest::RunUntil([] { return false; }, 200);
  EXPECT_EQ(panel.Rows().RowCount(), rows);
}

TEST_F(PlaylistProgramFileTasks, AFailedLoadIsShownOnTheUiThreadAndTheThreadJoinsWhenTheUiIsGone) {
  RecordingMessages messages;
  // The sink is a plain pointer to a local object, so it is reset below before that object goes
  // out of scope.
  platform::SetMessageSink(&messages);
  MakePanel();
  {
    ui::playlist::ProgramFileTasks tasks;
    tasks.Start(parent_.get());
    tasks.RequestFileTask(ui::FileTaskKind::LoadPlaylists, {dir_.File("missing.bpl")});
    ASSERT_TRUE(pltest::RunUntil([&] {
      // The messages are looked at under their lock, as they may be recorded while this waits.
      std::lock_guard<std::mutex> hold(messages.lock);
      return !messages.shown.empty();
    }));
    EXPECT_EQ(messages.shown.front(),
              "Bransomelle error: Bransomelle was unable to load:\n" + dir_.File("missing.bpl"));
  }
  platform::SetMessageSink(nullptr);

  // A task that waits for the UI while nobody runs the UI's events: closing
  // releases it, and destroying the tasks joins the thread.
  const std::string folder = dir_.File("some");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + "/" + std::to_string(i) + ".mp3", ""));
  // Held by pointer so that the test decides the moment of destruction and can time it.
  auto tasks = std::make_unique<ui::playlist::ProgramFileTasks>(
      [&](const std::string& path) { return std::optional<RowCells>(CellsOf(path)); });
  tasks->Start(parent_.get());
  tasks->RequestFileTask(ui::FileTaskKind::OpenFolder, {folder});
  while (!tasks->IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Sleeping runs no events, unlike RunUntil, so the call that clears the list stays queued and
  // the task keeps waiting for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its clear now waits for the UI
  const auto before = std::chrono::steady_clock::now();
  tasks.reset();
  // The release must come from the closing itself; a join that sat out a long wait would go over
  // this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

TEST_F(PlaylistProgramFileTasks, TheProgressWindowShowsNamesAndABarThatNeverMovesBack) {
  MakePanel();
  // The window needs the tasks and the reader needs the window, so the reader captures this
  // pointer by reference and it is filled in before the first request.
  ui::playlist::FileTasksProgressWindow* window = nullptr;
  std::vector<int> bar;
  std::vector<QString> texts;
  ui::playlist::ProgramFileTasks tasks([&](const std::string& path) {
    // The timer's work is done by hand during each read, so each file is seen once and the test
    // does not depend on timing.
    window->OnTimer();
    bar.push_back(ui::FindControl<QProgressBar>(window, ui::playlist::kFileProgressBarControlId)->value());
    texts.push_back(ui::FindControl<QLabel>(window, ui::playlist::kFileProgressTextControlId)->text());
    return std::optional<RowCells>(CellsOf(path));
  });
  window = static_cast<ui::playlist::FileTasksProgressWindow*>(
      ui::playlist::CreateFileTasksProgressWindow(&tasks, parent_.get()));
  ASSERT_NE(window, nullptr);
  window->show();
  EXPECT_EQ(window->windowTitle(), "File progress");
  EXPECT_EQ(ui::FindControl<QLabel>(window, ui::playlist::kFileProgressTextControlId)->text(),
            "Preparing...");

  tasks.RequestFileTask(ui::FileTaskKind::AddFiles, {"/m/a.flac", "/m/b.flac", "/m/c.flac", "/m/d.flac"});
  // The tasks were never started, so the request runs on this thread, which is also the one
  // allowed to touch the widgets.
  tasks.Tasks().RunPendingRequest();
  EXPECT_EQ(bar, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(texts, (std::vector<QString>{"a.flac", "b.flac", "c.flac", "d.flac"}));
  window->OnTimer();  // between tasks: nothing found, the bar stays
  EXPECT_EQ(ui::FindControl<QProgressBar>(window, ui::playlist::kFileProgressBarControlId)->value(), 100);
  EXPECT_EQ(window->HighestPercent(), 100);

  window->reject();  // Escape and the close box cancel; the window stays
  EXPECT_TRUE(tasks.Tasks().IsCancelled());
  EXPECT_TRUE(window->isVisible());
  window->move(33, 44);
  // Becomes null once the window is deleted, which is how the test sees that done also disposes of
  // it.
  QPointer<QDialog> open(window);
  // Closing this way stores the position set above, and the deletion follows when events run.
  window->done(0);  // the main window's timer, once the task has ended
  EXPECT_TRUE(pltest::RunUntil([&] { return open.isNull(); }));
  EXPECT_EQ(Setting("file_prog_wnd_x"), 33);
  EXPECT_EQ(Setting("file_prog_wnd_y"), 44);
}

// The text's box holds a name with an underscore and descenders whole: the
// box is as tall as the font's line and as wide as the name.
TEST_F(PlaylistProgramFileTasks, TheProgressTextHoldsAFileNameWhole) {
  MakePanel();
  ui::playlist::FileTasksProgressWindow* window = nullptr;
  QLabel* text = nullptr;
  std::vector<QString> shown;
  // The measuring happens during each read, while the name of that file is the one shown.
  ui::playlist::ProgramFileTasks tasks([&](const std::string& path) {
    window->OnTimer();
    shown.push_back(text->text());
    const QFontMetrics metrics(text->font());
    EXPECT_GE(text->contentsRect().height(), metrics.height()) << text->text().toStdString();
    EXPECT_LE(metrics.horizontalAdvance(text->text()), text->contentsRect().width());
    return std::optional<RowCells>(CellsOf(path));
  });
  window = static_cast<ui::playlist::FileTasksProgressWindow*>(
      ui::playlist::CreateFileTasksProgressWindow(&tasks, parent_.get()));
  ASSERT_NE(window, nullptr);
  text = ui::FindControl<QLabel>(window, ui::playlist::kFileProgressTextControlId);
  window->show();
  // The first name has the underscore, the second the letters p, g and y, which reach below the
  // line and would be cut by a box that is too low.
  tasks.RequestFileTask(ui::FileTaskKind::AddFiles, {"/m/track_000296.flac", "/m/Preparing gypsy.mp3"});
  tasks.Tasks().RunPendingRequest();
  EXPECT_EQ(shown, (std::vector<QString>{"track_000296.flac", "Preparing gypsy.mp3"}));
  // The window keeps its size in dialog units.
  EXPECT_EQ(window->size(), QSize(367, 52));
  // The text begins 6 from the left edge and is 355 wide, which leaves 6 on the right as well: 6 +
  // 355 + 6 = 367.
  EXPECT_EQ(text->geometry(), QRect(6, 6, 355, 13));
  // The window holds a pointer to the tasks, so it is deleted here, before they go out of scope at
  // the end of the test.
  delete window;
}

TEST(PlaylistUiThreadCaller, CallsFailAtOnceWhenClosedAndWaitersAreReleased) {
  ui::playlist::UiThreadCaller caller;
  bool ran = false;
  // Queuing and waiting on the UI thread itself would block the very thread that has to run the
  // call.
  EXPECT_TRUE(caller.Call([&] { ran = true; }));  // on its own thread: at once
  EXPECT_TRUE(ran);

  // -1 means that the call has not returned yet; 0 and 1 are its failure and success.
  std::atomic<int> result{-1};
  std::thread waiting([&] { result = caller.Call([] {}) ? 1 : 0; });
  // Gives the other thread time to reach its wait. If it came later, the closed caller would still
  // make it return false, so the result below does not depend on this pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(result.load(), -1);  // waits for the UI thread's events
  caller.Close();
  waiting.join();
  EXPECT_EQ(result.load(), 0);
  QCoreApplication::processEvents();  // the queued call finds itself released

  std::atomic<int> late{-1};
  std::thread after([&] { late = caller.Call([] {}) ? 1 : 0; });
  // No events are run here, so the join returns only because a call made after closing fails
  // without waiting.
  after.join();
  EXPECT_EQ(late.load(), 0);
}

}  // namespace
