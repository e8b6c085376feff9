#include "playlist/file_tasks.h"

#include <chrono>
#include <cstdio>

#include "playlist/folder_scan.h"
#include "playlist/playlist_editing.h"
#include "playlist/playlist_file.h"

namespace playlist {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
// Rows go to the UI thread in batches: one wait for the UI per batch instead
// of one per file, and still often enough that a cancelled task has shown
// what it read.
constexpr int kRowsPerHandOver = 256;
constexpr auto kHandOverInterval = std::chrono::milliseconds(100);
constexpr size_t kMessageLimitBytes = 2048;

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Collects rows and hands them over whole, a batch at a time.
class RowBatch {
 public:
  explicit RowBatch(FileTaskTarget& target) : target_(target) {}

  // False when the playlist could not be reached.
  bool Add(const RowCells& cells) {
    AppendRow(rows_, cells);
    if (rows_.RowCount() >= kRowsPerHandOver ||
        std::chrono::steady_clock::now() - since_ >= kHandOverInterval)
      return Flush();
    return true;
  }

  bool Flush() {
    since_ = std::chrono::steady_clock::now();
    if (rows_.RowCount() == 0) return true;
    const bool handed = target_.AppendRows(rows_);
    rows_.DeleteAllRows();
    return handed;
  }

 private:
  FileTaskTarget& target_;
  PlaylistRows rows_;
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

}  // namespace

int FileTasksPercent(const FileTasksProgress& progress) {
  if (progress.scanning || progress.foundCount <= 0) return -1;
  return static_cast<int>((static_cast<int64_t>(progress.index) + 1) * 100 / progress.foundCount);
}

std::string LoadFailureText(const std::string& path) {
  std::string text = "Bransomelle was unable to load:\n" + path;
  if (text.size() > kMessageLimitBytes - 1) text.resize(kMessageLimitBytes - 1);
  return text;
}

FileTasks::PlaylistReader FileTasks::DefaultPlaylistReader() {
  return [](PlaylistRows& rows, const std::string& path) { return LoadPlaylist(rows, path); };
}

FileTasks::FileTasks(FileTaskTarget& target, RowReader readRow, PlaylistReader readPlaylist)
    : target_(target), readRow_(std::move(readRow)), readPlaylist_(std::move(readPlaylist)) {}

FileTasks::~FileTasks() { Stop(); }

void FileTasks::Start() {
  if (thread_.joinable()) return;
  quit_.store(false);
  ended_.store(false);
  thread_ = std::thread([this] { ThreadMain(); });
}

void FileTasks::RequestStop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    quit_.store(true);
    cancel_.store(true);
  }
  // Taken and let go: a sleeper that tested quit before it was set is
  // waiting by the time of the notify, so it wakes now, not at its poll.
  { std::lock_guard<std::mutex> hold(sleepLock_); }
  wake_.notify_all();
}

void FileTasks::BeginCancellableTask() {
  // Under the lock that RequestStop takes: a task that starts as the thread
  // is told to stop is cancelled from the start, never runs whole.
  std::lock_guard<std::mutex> hold(lock_);
  cancel_.store(quit_.load());
  busy_.store(true);
}

void FileTasks::Stop() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
}

void FileTasks::RequestFileTask(FileTaskKind kind, std::vector<std::string> paths) {
  if (paths.empty()) return;
  const int slot = static_cast<int>(kind);
  if (slot < 0 || slot >= kFileTaskKindCount) return;
  std::lock_guard<std::mutex> hold(lock_);
  arguments_[slot] = std::move(paths);
  requested_[slot] = true;
}

FileTasksProgress FileTasks::Progress() const {
  std::lock_guard<std::mutex> hold(lock_);
  FileTasksProgress progress;
  progress.foundCount = static_cast<int>(found_.size());
  progress.index = index_;
  progress.scanning = scanning_.load();
  if (current_ >= 0 && current_ < static_cast<int>(found_.size())) {
    progress.hasCurrent = true;
    progress.currentName = NameOf(found_[current_]);
  }
  return progress;
}

void FileTasks::ThreadMain() {
  while (!quit_.load()) {
    RunPendingRequest();
    std::unique_lock<std::mutex> sleep(sleepLock_);
    wake_.wait_for(sleep, kPollInterval, [this] { return quit_.load(); });
  }
  ended_.store(true);
}

bool FileTasks::RunPendingRequest() {
  int kind = -1;
  std::vector<std::string> argument;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (int slot = 0; slot < kFileTaskKindCount; ++slot) {
      if (!requested_[slot]) continue;
      requested_[slot] = false;
      argument = std::move(arguments_[slot]);
      arguments_[slot].clear();
      kind = slot;
      break;
    }
  }
  if (kind < 0) return false;
  switch (static_cast<FileTaskKind>(kind)) {
    case FileTaskKind::kOpenFolder:
      RunFolderTask(argument.front(), true);
      break;
    case FileTaskKind::kAddFolder:
      RunFolderTask(argument.front(), false);
      break;
    case FileTaskKind::kOpenFiles:
      RunFilesTask(std::move(argument), true);
      break;
    case FileTaskKind::kAddFiles:
      RunFilesTask(std::move(argument), false);
      break;
    case FileTaskKind::kLoadPlaylists:
      RunLoadPlaylists(std::move(argument));
      break;
    case FileTaskKind::kRemoveMissingFiles:
      RunRemoveMissingFiles(std::move(argument));
      break;
  }
  return true;
}

void FileTasks::SetFound(std::vector<std::string> paths) {
  std::lock_guard<std::mutex> hold(lock_);
  found_ = std::move(paths);
}

std::optional<std::string> FileTasks::SelectFound(int index) {
  std::lock_guard<std::mutex> hold(lock_);
  if (index < 0 || index >= static_cast<int>(found_.size())) return std::nullopt;
  current_ = index;
  index_ = index;
  return found_[index];
}

void FileTasks::FinishFileTask() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    index_ = 0;
    current_ = -1;
    found_.clear();
  }
  busy_.store(scanning_.load());
}

void FileTasks::ScanFolder(const std::string& folder) {
  scanning_.store(true);
  FinishFileTask();  // the found files start empty; busy stays set while scanning
  FolderScanCallbacks callbacks;
  callbacks.found = [this](std::string path) {
    std::lock_guard<std::mutex> hold(lock_);
    found_.push_back(std::move(path));
  };
  callbacks.stop = [this] {
    if (scanEntryHook_) scanEntryHook_();
    return cancel_.load();
  };
  std::vector<std::string> sorted = ScanFolderForMedia(folder, kScanExtensionList, callbacks);
  SetFound(std::move(sorted));
  scanning_.store(false);
}

bool FileTasks::AddFoundFiles() {
  RowBatch batch(target_);
  bool reachable = true;
  for (int index = 0; reachable; ++index) {
    std::optional<std::string> path = SelectFound(index);
    if (!path) break;
    if (std::optional<RowCells> cells = readRow_(*path)) reachable = batch.Add(*cells);
    if (cancel_.load()) break;
  }
  return batch.Flush() && reachable;
}

void FileTasks::RunFolderTask(const std::string& folder, bool clearFirst) {
  BeginCancellableTask();
  ScanFolder(folder);
  if (!cancel_.load() && (!clearFirst || target_.ClearPlaylist()) && target_.SetRedraw(false)) {
    AddFoundFiles();
    target_.SetRedraw(true);
  }
  FinishFileTask();
}

void FileTasks::RunFilesTask(std::vector<std::string> paths, bool clearFirst) {
  if (paths.size() == 1) {
    // One file: no progress window, the main window stays usable.
    if (clearFirst && !target_.ClearPlaylist()) return;
    if (std::optional<RowCells> cells = readRow_(paths.front())) {
      PlaylistRows rows;
      AppendRow(rows, *cells);
      target_.AppendRows(rows);
    }
    return;
  }
  BeginCancellableTask();
  if (!clearFirst || target_.ClearPlaylist()) {
    SetFound(std::move(paths));
    if (target_.SetRedraw(false)) {
      AddFoundFiles();
      target_.SetRedraw(true);
    }
  }
  FinishFileTask();
}

void FileTasks::RunRemoveMissingFiles(std::vector<std::string> paths) {
  BeginCancellableTask();
  SetFound(std::move(paths));
  const ReadAccess access;
  std::vector<std::string> missing;
  for (int index = 0;; ++index) {
    std::optional<std::string> path = SelectFound(index);
    if (!path) break;
    if (cancel_.load()) {
      // A check cut short removes nothing: a row goes only for a file known
      // to be missing, and the rest were not looked at.
      missing.clear();
      break;
    }
    if (!FileIsPresent(*path, access)) missing.push_back(std::move(*path));
  }
  if (!missing.empty()) target_.RemoveRowsWithPaths(missing);
  FinishFileTask();
}

void FileTasks::RunLoadPlaylists(std::vector<std::string> paths) {
  // Each file is read into a store of the tasks thread's own and its rows are
  // handed over whole; rows read before a failure stay, as they would have
  // been read into the list. The list is cleared only once the first file
  // has been read with an accepted header: a file that cannot be opened or is
  // no playlist leaves the rows as they were.
  bool cleared = false;
  auto loadOne = [this, &cleared](const std::string& path, bool* reachable) {
    PlaylistRows rows;
    const int accepted = readPlaylist_(rows, path);
    if (!cleared) {
      if (accepted == 0) return accepted;
      cleared = true;
      if (!target_.ClearPlaylist()) {
        *reachable = false;
        return accepted;
      }
    }
    *reachable = rows.RowCount() == 0 || target_.AppendRows(rows);
    return accepted;
  };
  bool reachable = true;
  if (paths.size() == 1) {
    if (loadOne(paths.front(), &reachable) == 0 && reachable) target_.ReportLoadFailure(paths.front());
    return;
  }
  BeginCancellableTask();
  SetFound(std::move(paths));
  for (int index = 0; reachable; ++index) {
    std::optional<std::string> path = SelectFound(index);
    if (!path) break;
    if (loadOne(*path, &reachable) == 0) {
      if (reachable) target_.ReportLoadFailure(*path);
      break;
    }
    if (cancel_.load()) break;
  }
  FinishFileTask();
}

}  // namespace playlist
