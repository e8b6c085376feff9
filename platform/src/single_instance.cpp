#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {
namespace {

constexpr int kListenBacklog = 8;
// A first instance binds its socket right after it took the lock; a second
// start that sees the lock waits this long for the socket to appear.
constexpr auto kConnectPatience = std::chrono::milliseconds(2000);
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
constexpr int kSendTimeoutMs = 500;
// A knock brings an activation token at most; more is not read.
constexpr size_t kMaxKnockBytes = 1024;
// Knocks whose senders have not closed their end yet.
constexpr size_t kMaxOpenKnocks = 8;

std::string UserSuffix() { return std::to_string(::getuid()); }

// The user at the other end of a connected local socket, or -1.
long PeerUser(int fd) {
  struct ucred credentials;
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
  return static_cast<long>(credentials.uid);
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The socket's path as bind and connect take it: a folder too long for a
// socket address is reached through a descriptor of the folder itself.
std::string ReachablePath(const std::string& folder, const std::string& name, int* folderFd) {
  const std::string direct = folder + name;
  if (direct.size() < sizeof(sockaddr_un::sun_path)) return direct;
  if (*folderFd < 0) *folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (*folderFd < 0) return {};
  return "/proc/self/fd/" + std::to_string(*folderFd) + "/" + name;
}

}  // namespace

struct SingleInstance::Knock {
  int fd = -1;
  std::string bytes;
  std::unique_ptr<QSocketNotifier> notifier;
};

std::string SingleInstance::LockFileName() { return ".bransomelle_superhost-" + UserSuffix() + ".lock"; }

std::string SingleInstance::SocketFileName() { return ".bransomelle_superhost-" + UserSuffix(); }

SingleInstance::SingleInstance(const std::string& settingsFolder) {
  const std::string folder =
      settingsFolder.empty() || settingsFolder.back() == '/' ? settingsFolder : settingsFolder + "/";
  lockFd_ = ::open((folder + LockFileName()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    otherRuns_ = errno == EWOULDBLOCK;
    ::close(lockFd_);
    lockFd_ = -1;
  }
  socketPath_ = ReachablePath(folder, SocketFileName(), &folderFd_);
  if (lockFd_ >= 0) Listen();
}

SingleInstance::~SingleInstance() {
  notifier_.reset();
  for (const auto& knock : knocks_)
    if (knock->fd >= 0) ::close(knock->fd);
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    // Still under the lock: the socket is this instance's own.
    ::unlink(socketPath_.c_str());
  }
  if (lockFd_ >= 0) ::close(lockFd_);
  if (folderFd_ >= 0) ::close(folderFd_);
}

void SingleInstance::Listen() {
  sockaddr_un address;
  if (socketPath_.empty() || !FillAddress(socketPath_, &address)) return;
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) return;
  // Whoever made a socket file here before held the lock and is gone.
  ::unlink(socketPath_.c_str());
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(listenFd_, kListenBacklog) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
}

bool SingleInstance::AskOtherInstanceToRaise(const std::string& activationToken) {
  sockaddr_un address;
  if (!otherRuns_ || socketPath_.empty() || !FillAddress(socketPath_, &address)) return false;
  const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    timeval timeout = {0, kSendTimeoutMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // The connection is the knock; it counts only when ours answered.
    const bool ours = connected && PeerUser(fd) == static_cast<long>(::getuid());
    if (ours && !activationToken.empty() && activationToken.size() <= kMaxKnockBytes)
      ::send(fd, activationToken.data(), activationToken.size(), MSG_NOSIGNAL);
    ::close(fd);
    if (connected) return ours;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kConnectRetry);
  }
}

void SingleInstance::ListenForRaise(std::function<void(const std::string&)> onRaise) {
  if (listenFd_ < 0) return;
  onRaise_ = std::move(onRaise);
  notifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { AcceptKnocks(); });
  // Knocks that came while the program was starting wait in the backlog.
  AcceptKnocks();
}

void SingleInstance::AcceptKnocks() {
  for (;;) {
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
    if (client < 0) return;
    if (PeerUser(client) != static_cast<long>(::getuid()) || knocks_.size() >= kMaxOpenKnocks) {
      ::close(client);
      continue;
    }
    // The token follows the connection; the UI thread never waits for it.
    auto knock = std::make_unique<Knock>();
    knock->fd = client;
    knock->notifier = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
    Knock* raw = knock.get();
    QObject::connect(knock->notifier.get(), &QSocketNotifier::activated, [this, raw] { ReadKnock(raw); });
    knocks_.push_back(std::move(knock));
    ReadKnock(raw);
  }
}

void SingleInstance::ReadKnock(Knock* knock) {
  if (knock->fd < 0) return;
  char buffer[256];
  bool tooLong = false;
  for (;;) {
    const ssize_t n = ::read(knock->fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
    if (n <= 0) break;                                               // closed, or failed
    knock->bytes.append(buffer, static_cast<size_t>(n));
    tooLong = knock->bytes.size() > kMaxKnockBytes;
    if (tooLong) break;
  }
  knock->notifier->setEnabled(false);
  ::close(knock->fd);
  knock->fd = -1;
  // The notifier that called us goes once the event loop has left it.
  QTimer::singleShot(0, knock->notifier.get(), [this] {
    knocks_.erase(std::remove_if(knocks_.begin(), knocks_.end(), [](const auto& k) { return k->fd < 0; }),
                  knocks_.end());
  });
  if (onRaise_) onRaise_(tooLong ? std::string() : knock->bytes);
}

}  // namespace platform
