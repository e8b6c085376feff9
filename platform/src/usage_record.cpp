#include "platform/usage_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr mode_t kReadableByAll = 0644;
constexpr int kClaimAttempts = 3;
constexpr auto kClaimStep = std::chrono::milliseconds(20);

// The whole file from its start; false on a read error.
bool ReadAll(int fd, std::string* text) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    text->append(buffer, static_cast<size_t>(n));
  }
}

void AddLines(const std::string& text, std::set<std::string>* names) {
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (end > start) names->insert(text.substr(start, end - start));
}

// The names of one record when its holder runs; false when it cannot be
// told.
bool ReadLiveRecord(const std::string& path, std::set<std::string>* names) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT;  // gone since the folder was listed
  bool known = false;
  struct stat status;
  // Anything but a file in a record's place hides whether its user runs.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    // A lock that can be had is no holder's: it went with its process.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
      known = true;
    } else if (errno == EWOULDBLOCK) {
      std::string text;
      known = ReadAll(fd, &text);
      AddLines(text, names);
    }
  }
  ::close(fd);
  return known;
}

}  // namespace

UsageRecord::UsageRecord(const std::string& path) : path_(path) { Claim(kClaimPatience); }

bool UsageRecord::Claim(std::chrono::milliseconds patience) {
  if (fd_ >= 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // A holder that removed the file between our open and our lock leaves us
  // a lock on a file nobody else can find: such a claim is tried again.
  for (int attempt = 0; attempt < kClaimAttempts && fd_ < 0;) {
    const int fd =
        ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, kReadableByAll);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      // Another instance that reads the record holds a shared lock on it
      // for a moment.
      if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(kClaimStep);
      continue;
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino && ::ftruncate(fd, 0) == 0) {
      fd_ = fd;
    } else {
      ::close(fd);
      ++attempt;
    }
  }
  // The user's umask must not keep the other users of a shared folder from
  // reading it.
  if (fd_ >= 0) ::fchmod(fd_, kReadableByAll);
  return fd_ >= 0;
}

UsageRecord::~UsageRecord() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

bool UsageRecord::Add(const std::string& name) {
  if (fd_ < 0 || name.empty() || name.find('\n') != std::string::npos) return false;
  const std::string line = name + "\n";
  ssize_t n;
  do {
    n = ::write(fd_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(line.size());
}

bool UsageRecord::NamesInUse(const std::string& folder, const std::string& prefix,
                             std::set<std::string>* names) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return errno == ENOENT;
  std::vector<std::string> records;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) == 0) records.push_back(folder + "/" + name);
  }
  ::closedir(listing);
  bool known = true;
  for (const std::string& record : records) known = ReadLiveRecord(record, names) && known;
  return known;
}

std::string UsageRecord::NameForThisUser(const std::string& prefix) {
  return prefix + std::to_string(::getuid());
}

}  // namespace platform
