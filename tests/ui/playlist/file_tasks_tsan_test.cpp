// The file tasks thread against a UI thread of its own (the test's main
// thread), under ThreadSanitizer: requests made and progress read while a
// task runs, rows handed over while the UI thread reorders its rows, a cancel
// in the middle, and the join at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "playlist/file_tasks.h"
#include "playlist/playlist_editing.h"

namespace {

using namespace ::playlist;

// Runs every call on the thread that calls Serve, while the caller waits.
class QueuedTarget : public FileTaskTarget {
 public:
  bool ClearPlaylist() override {
    return Run([this] { rows.DeleteAllRows(); });
  }
  bool SetRedraw(bool) override {
    return Run([] {});
  }
  bool AppendRows(PlaylistRows& batch) override {
    return Run([&] {
      const int first = rows.TakeRowsFrom(batch);
      for (int row = first; row < rows.RowCount(); ++row) rows.SetItemParam(row, row);
      rows.RenumberIndexColumn();
    });
  }
  bool ReportLoadFailure(const std::string&) override {
    return Run([] {});
  }
  bool RemoveRowsWithPaths(const std::vector<std::string>&) override {
    return Run([] {});
  }

  // One queued call, if any.
  void Serve() {
    std::unique_lock<std::mutex> hold(lock_);
    if (queue_.empty()) return;
    Call* call = queue_.front();
    queue_.pop_front();
    hold.unlock();
    call->work();
    hold.lock();
    call->done = true;
    changed_.notify_all();
  }

  PlaylistRows rows;  // the UI thread's

 private:
  struct Call {
    std::function<void()> work;
    bool done = false;
  };
  bool Run(std::function<void()> work) {
    Call call{std::move(work)};
    std::unique_lock<std::mutex> hold(lock_);
    queue_.push_back(&call);
    changed_.wait(hold, [&] { return call.done; });
    return true;
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Call*> queue_;
};

TEST(PlaylistFileTasksThreads, RowsArriveWholeWhileTheUiThreadWorks) {
  char pattern[] = "/tmp/file-tasks-tsan-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  constexpr int kFiles = 400;
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = folder + "/" + std::to_string(i) + ".flac";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }

  QueuedTarget target;
  FileTasks tasks(target, [](const std::string& path) -> std::optional<RowCells> {
    RowCells cells;
    cells[kColumnTitle] = path.substr(path.rfind('/') + 1);
    cells[kColumnFilePath] = path;
    return cells;
  });
  tasks.Start();
  tasks.RequestFileTask(FileTaskKind::kAddFolder, {folder});
  tasks.RequestFileTask(FileTaskKind::kAddFiles, {folder + "/1.flac", folder + "/2.flac"});
  PlaylistSortState sort;
  const int expected = kFiles + 2;
  for (int turn = 0; turn < 200000 && target.rows.RowCount() < expected; ++turn) {
    target.Serve();
    const FileTasksProgress progress = tasks.Progress();
    EXPECT_LE(progress.index, progress.foundCount);
    if (turn % 50 == 0) SortByColumn(target.rows, sort, kColumnTitle);
    usleep(20);
  }
  ASSERT_EQ(target.rows.RowCount(), expected);
  for (int row = 0; row < target.rows.RowCount(); ++row) {
    const std::string path(target.rows.Cell(row, kColumnFilePath));
    ASSERT_EQ(target.rows.Cell(row, kColumnTitle), path.substr(path.rfind('/') + 1));
  }

  // A cancel while a task runs, then the join, with calls still served.
  tasks.RequestFileTask(FileTaskKind::kOpenFolder, {folder});
  for (int turn = 0; turn < 2000 && !tasks.IsBusy(); ++turn) usleep(100);
  tasks.Cancel();
  for (int turn = 0; turn < 200000 && tasks.IsBusy(); ++turn) {
    target.Serve();
    usleep(20);
  }
  EXPECT_FALSE(tasks.IsBusy());
  tasks.Stop();
  std::filesystem::remove_all(folder);
}

}  // namespace
