#include "playlist/automatic_playlist.h"

#include <cerrno>

#include "platform/paths.h"
#include "playlist/playlist_file.h"
#include "pluginhost/program_state.h"

namespace playlist {

std::string AutomaticPlaylistPath() { return program::SettingsFolder() + kAutomaticPlaylistName; }

namespace {

// Far more refusals than anyone keeps; past them the file stays where it is.
constexpr int kMostBackups = 1000;

std::string BackupName(const std::string& path, int number) {
  if (number == 1) return path + kRefusedPlaylistSuffix;
  return path + "." + std::to_string(number) + kRefusedPlaylistSuffix;
}

// The first free backup name, taken in one step so that no earlier backup is
// ever written over; empty when none could be taken.
std::string KeepRefusedFile(const std::string& path) {
  for (int number = 1; number <= kMostBackups; ++number) {
    const std::string backup = BackupName(path, number);
    const int error = platform::RenameWithoutReplacing(path, backup);
    if (error == 0) return backup;
    if (error != EEXIST && error != ENOTEMPTY) return {};
  }
  return {};
}

}  // namespace

int LoadAutomaticPlaylist(PlaylistRows& rows, std::string* keptAs) {
  if (keptAs) keptAs->clear();
  const std::string path = AutomaticPlaylistPath();
  if (!platform::IsRegularFile(path)) return 0;
  const int result = LoadPlaylist(rows, path);
  if (result == 0) {
    const std::string backup = KeepRefusedFile(path);
    if (keptAs) *keptAs = backup;
  }
  return result;
}

std::string RefusedPlaylistKeptText(const std::string& keptAs) {
  return "Bransomelle could not read its automatic playlist. The file was kept as:\n" + keptAs;
}

bool SaveAutomaticPlaylist(const PlaylistRows& rows, std::string* failureReason) {
  return SavePlaylist(rows, AutomaticPlaylistPath(), failureReason);
}

AutomaticPlaylistSave::AutomaticPlaylistSave(PlaylistRows rows)
    : path_(AutomaticPlaylistPath()), rows_(std::move(rows)) {
  // The thread alone touches the rows and the result until it is joined.
  thread_ = std::thread([this] {
    saved_ = SavePlaylist(rows_, path_, &failureReason_);
    rows_.DeleteAllRows();
  });
}

AutomaticPlaylistSave::~AutomaticPlaylistSave() { Finish(); }

bool AutomaticPlaylistSave::Finish(std::string* failureReason) {
  if (thread_.joinable()) thread_.join();
  if (!saved_ && failureReason) *failureReason = failureReason_;
  return saved_;
}

}  // namespace playlist
