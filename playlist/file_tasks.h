#pragma once
// The file tasks: filling the playlist from a folder tree, from chosen files
// or from playlist files on a thread of their own, so that the UI stays alive
// while every file's tags are read.
//
// Threads. The file tasks thread polls the five request flags every 50 ms and
// serves one request per turn, in the order of FileTaskKind. It builds rows
// in a store of its own and hands them to the playlist whole, in batches,
// through a FileTaskTarget, which runs each call on the UI thread while the
// tasks thread waits; so a sort or a delete on the UI thread meanwhile can
// never put one file's cells into another file's row. The lock guards the
// requests, the found files, current and index only for short steps; it is
// never held across a target call, so the UI thread may take it (the progress
// window does) while a call waits for it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "playlist/playlist_rows.h"
#include "playlist/row_from_tagger.h"

namespace playlist {

// The last kind asks which of the playlist's files are missing: on a slow
// disk a library's paths take long to look at, so they are looked at here,
// behind the progress window, rather than on the UI thread.
enum class FileTaskKind {
  kOpenFolder,
  kOpenFiles,
  kAddFolder,
  kAddFiles,
  kLoadPlaylists,
  kRemoveMissingFiles
};
inline constexpr int kFileTaskKindCount = 6;

// What the tasks ask of the playlist. Each call returns false when the
// playlist can no longer be reached (its window is gone, the UI loop has
// ended); the task then stops. Called on the file tasks thread.
class FileTaskTarget {
 public:
  virtual ~FileTaskTarget() {}
  // Deletes every row.
  virtual bool ClearPlaylist() = 0;
  virtual bool SetRedraw(bool on) = 0;
  // Appends the rows whole, in order, and takes them (rows ends empty); the
  // appended rows get their item parameters and "#" cells from their places.
  virtual bool AppendRows(PlaylistRows& rows) = 0;
  // "Bransomelle was unable to load:\n<path>", waiting until it is closed.
  virtual bool ReportLoadFailure(const std::string& path) = 0;
  // Deletes every row whose File path is one of paths, then renumbers.
  virtual bool RemoveRowsWithPaths(const std::vector<std::string>& paths) = 0;
};

// What the progress window shows, read under the lock.
struct FileTasksProgress {
  int foundCount = 0;
  int index = 0;
  bool scanning = false;
  bool hasCurrent = false;
  std::string currentName;  // the text after the last "/" of the current path
};

// The percentage of the adding phase, (index + 1) x 100 / found; -1 while
// scanning or with nothing found (the bar then stays as it is).
int FileTasksPercent(const FileTasksProgress& progress);

// The failure message for a playlist file that could not be loaded.
std::string LoadFailureText(const std::string& path);

class FileTasks {
 public:
  // The cells of a media file, or nothing when no tagger takes it.
  using RowReader = std::function<std::optional<RowCells>(const std::string& path)>;
  // Appends the rows of a playlist file to rows; 1 when its header was
  // accepted, else 0.
  using PlaylistReader = std::function<int(PlaylistRows& rows, const std::string& path)>;

  explicit FileTasks(FileTaskTarget& target, RowReader readRow = ReadRowCells,
                     PlaylistReader readPlaylist = DefaultPlaylistReader());
  // Stop().
  ~FileTasks();
  FileTasks(const FileTasks&) = delete;
  FileTasks& operator=(const FileTasks&) = delete;

  // Starts the thread unless it runs.
  void Start();
  // Sets cancel and quit and joins the thread. The target must fail its
  // calls at once by now, or keep serving them, for the join to end.
  void Stop();
  // Sets cancel and quit without waiting: the running task stops after the
  // file in progress (handing over the rows it read), no further request is
  // taken, and the thread ends.
  void RequestStop();
  // Whether the thread has ended, or never ran.
  bool HasEnded() const { return !thread_.joinable() || ended_.load(); }

  // A folder (paths[0]) for the two folder kinds, the playlist's distinct
  // File paths for removing missing files, the chosen files for the others;
  // an empty list requests nothing. Replaces an earlier argument of
  // the same kind that was not yet taken.
  void RequestFileTask(FileTaskKind kind, std::vector<std::string> paths);

  bool IsBusy() const { return busy_.load(); }
  bool IsScanning() const { return scanning_.load(); }
  // The progress window's cancel: the scan stops after the entry in progress,
  // the adding after the file in progress; what was added stays.
  void Cancel() { cancel_.store(true); }
  bool IsCancelled() const { return cancel_.load(); }
  FileTasksProgress Progress() const;

  // One turn of the thread: takes the first pending request and runs it on
  // the calling thread; false when none was pending.
  bool RunPendingRequest();

  // Called before each folder entry is looked at (tests cancel from here).
  void SetScanEntryHook(std::function<void()> hook) { scanEntryHook_ = std::move(hook); }

  static PlaylistReader DefaultPlaylistReader();

 private:
  void ThreadMain();
  // Clears cancel (unless the thread is being stopped) and sets busy.
  void BeginCancellableTask();
  void RunFolderTask(const std::string& folder, bool clearFirst);
  void RunFilesTask(std::vector<std::string> paths, bool clearFirst);
  void RunLoadPlaylists(std::vector<std::string> paths);
  // Looks at each path once; unless cancelled, the rows of the missing ones go.
  void RunRemoveMissingFiles(std::vector<std::string> paths);
  void ScanFolder(const std::string& folder);
  // Adds found files 0, 1, ... as rows until the end or cancel.
  bool AddFoundFiles();
  void SetFound(std::vector<std::string> paths);
  // Sets current and index; the path, or nothing past the end.
  std::optional<std::string> SelectFound(int index);
  void FinishFileTask();

  FileTaskTarget& target_;
  RowReader readRow_;
  PlaylistReader readPlaylist_;
  std::function<void()> scanEntryHook_;

  mutable std::mutex lock_;  // FileTasksLock
  // Each kind keeps its own argument, so that two requests pending together
  // each run on what was chosen for them.
  bool requested_[kFileTaskKindCount] = {};
  std::vector<std::string> arguments_[kFileTaskKindCount];
  std::vector<std::string> found_;
  int current_ = -1;  // index into found_ of the file being added, or -1
  int index_ = 0;

  std::atomic<bool> quit_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> busy_{false};
  std::atomic<bool> scanning_{false};
  std::atomic<bool> cancel_{false};
  std::mutex sleepLock_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace playlist
