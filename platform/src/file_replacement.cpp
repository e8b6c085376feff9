#include "platform/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr size_t kBufferBytes = 65536;
constexpr int kCreateAttempts = 8;
constexpr size_t kRandomPartLength = 6;  // mkstemp's "XXXXXX"
constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kUsualUmask = 022;
// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinksFollowed = 40;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The file a path names once every link at its end is followed: a relative
// link target counts from the link's own folder. A dangling link gives the
// path it points to, where the new file is then made. The path itself when
// it is no link (or does not exist); empty, with *error set, for a loop.
std::string FinalTarget(const std::string& path, int* error) {
  std::string current = path;
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) {
      *error = length < 0 ? errno : ENAMETOOLONG;
      return {};
    }
    const std::string next(target.data(), static_cast<size_t>(length));
    current = !next.empty() && next.front() == '/' ? next : InFolder(FolderOf(current), next);
  }
  *error = ELOOP;
  return {};
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process umask, read without changing it (umask() would set it for a
// moment under every other thread's file creation).
mode_t CurrentUmask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return kUsualUmask;
  mode_t mask = kUsualUmask;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "Umask:", 6) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
      break;
    }
  }
  std::fclose(status);
  return mask;
}

mode_t ModeForReplacement(const std::string& path) {
  struct stat old;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  return kNewFileMode & ~CurrentUmask();
}

bool WriteAll(int fd, const char* data, size_t length, int* error) {
  while (length > 0) {
    const ssize_t put = ::write(fd, data, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      *error = put < 0 ? errno : ENOSPC;
      return false;
    }
    data += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

// Creates and locks a fresh temporary file in folder. The lock is checked to
// sit on the file that still bears the name: a cleaner may have taken the
// unlocked file away between mkstemp and flock.
int CreateLockedTemporary(const std::string& folder, std::string* path, int* error) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string name = InFolder(folder, std::string(kReplacementFilePrefix) + "XXXXXX");
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      *error = errno;
      return -1;
    }
    struct stat opened, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::lstat(name.c_str(), &named) == 0 && SameFile(opened, named)) {
      *path = name;
      return fd;
    }
    ::close(fd);
  }
  *error = EEXIST;
  return -1;
}

void SyncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

bool IsReplacementFileName(const std::string& name) {
  const size_t prefixLength = std::strlen(kReplacementFilePrefix);
  if (name.size() != prefixLength + kRandomPartLength ||
      name.compare(0, prefixLength, kReplacementFilePrefix) != 0)
    return false;
  for (size_t i = prefixLength; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

void RemoveStaleReplacementFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsReplacementFileName(name)) continue;
    const std::string path = InFolder(folder, name);
    // Non-blocking: a FIFO of that name must not hold the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened, named;
    // A live writer holds the lock until its rename; the lock of a killed
    // one went with its process.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named))
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

FileReplacement::FileReplacement(const std::string& path) {
  path_ = FinalTarget(path, &error_);
  if (path_.empty()) return;
  folder_ = FolderOf(path_);
  RemoveStaleReplacementFiles(folder_);
  fd_ = CreateLockedTemporary(folder_, &temporaryPath_, &error_);
  if (fd_ >= 0) buffer_.resize(kBufferBytes);
}

FileReplacement::~FileReplacement() {
  if (!committed_) Discard();
}

bool FileReplacement::Fail(int error) {
  if (error_ == 0) error_ = error ? error : EIO;
  return false;
}

void FileReplacement::Discard() {
  if (fd_ < 0) return;
  // Still locked: no cleaner can have replaced the file under this name.
  ::unlink(temporaryPath_.c_str());
  ::close(fd_);
  fd_ = -1;
}

bool FileReplacement::Write(const void* data, size_t length) {
  if (fd_ < 0 || error_ || committed_) return false;
  const char* in = static_cast<const char*>(data);
  if (used_ + length > buffer_.size()) {
    if (!Flush()) return false;
    if (length >= buffer_.size()) {
      int error = 0;
      return WriteAll(fd_, in, length, &error) || Fail(error);
    }
  }
  std::memcpy(buffer_.data() + used_, in, length);
  used_ += length;
  return true;
}

bool FileReplacement::Flush() {
  if (fd_ < 0 || error_) return false;
  int error = 0;
  if (used_ > 0 && !WriteAll(fd_, buffer_.data(), used_, &error)) return Fail(error);
  used_ = 0;
  return true;
}

bool FileReplacement::Commit() {
  if (fd_ < 0 || committed_ || !Flush()) return false;
  if (::fsync(fd_) != 0) return Fail(errno);
  if (::fchmod(fd_, ModeForReplacement(path_)) != 0) return Fail(errno);
  // The rename happens while the lock is held, so a cleaner never takes the
  // finished file away before it has its name.
  if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) return Fail(errno);
  committed_ = true;
  ::close(fd_);
  fd_ = -1;
  SyncFolder(folder_);
  return true;
}

}  // namespace platform
