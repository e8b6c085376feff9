/*
 * Finds this process's connections to local servers and tells when one has ended. Of two lists
 * taken before and after some step, the difference is what was connected in between, and that can
 * then be polled for loss. A socket is known by descriptor and inode together, since the number of
 * a closed descriptor is given out again.
 */
#include "platform/connection_watch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool IsConnectedLocalStreamSocket(int descriptor, ino_t* inode, std::string* server) {
  struct stat status;
  if (::fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  int value = 0;
  socklen_t size = sizeof value;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_DOMAIN, &value, &size) != 0 || value != AF_UNIX) return false;
  size = sizeof value;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &value, &size) != 0 || value != SOCK_STREAM) return false;
  // A connection to a server has the server's address at its other end; a
  // connection this process accepted has a nameless client there.
  sockaddr_storage peer;
  socklen_t peerSize = sizeof peer;
  if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) return false;
  // A nameless peer yields the family alone (2 bytes on Linux), leaving sun_path unset, so this
  // must come before the look at its first byte.
  if (peerSize <= sizeof(sa_family_t)) return false;
  const sockaddr_un& address = reinterpret_cast<const sockaddr_un&>(peer);
  const size_t length = peerSize - offsetof(sockaddr_un, sun_path);
  // An abstract name starts with a null byte and may hold more, so peerSize gives its length; a
  // path's length may count the closing null, which strnlen drops.
  if (address.sun_path[0] == '\0') {
    *server = "@" + std::string(address.sun_path + 1, length - 1);
  } else {
    *server = std::string(address.sun_path, strnlen(address.sun_path, length));
  }
  *inode = status.st_ino;
  return true;
}

}  // namespace

std::vector<ConnectedSocket> ConnectedSockets() {
  std::vector<ConnectedSocket> sockets;
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return sockets;
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long descriptor = std::strtol(entry->d_name, &end, 10);
    // Passes over "." and "..", which are not numbers, and this listing's own descriptor, gone
    // after closedir.
    if (end == entry->d_name || *end != '\0' || descriptor == own) continue;
    ConnectedSocket socket;
    socket.descriptor = static_cast<int>(descriptor);
    if (IsConnectedLocalStreamSocket(socket.descriptor, &socket.inode, &socket.server))
      sockets.push_back(socket);
  }
  ::closedir(folder);
  return sockets;
}

std::vector<ConnectedSocket> SocketsOpenedSince(const std::vector<ConnectedSocket>& before,
                                                const std::vector<ConnectedSocket>& now) {
  std::vector<ConnectedSocket> opened;
  for (const ConnectedSocket& socket : now) {
    const bool held = std::any_of(before.begin(), before.end(), [&](const ConnectedSocket& old) {
      return old.descriptor == socket.descriptor && old.inode == socket.inode;
    });
    if (!held) opened.push_back(socket);
  }
  return opened;
}

bool AnyConnectionLost(const std::vector<ConnectedSocket>& sockets) {
  for (const ConnectedSocket& socket : sockets) {
    struct stat status;
    // A number closed or reused since counts as lost.
    if (::fstat(socket.descriptor, &status) != 0 || status.st_ino != socket.inode) return true;
    pollfd entry = {socket.descriptor, POLLRDHUP, 0};
    // Timeout 0 never waits; unread data alone is no loss, since POLLIN is not asked for.
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) return true;
  }
  return false;
}

}  // namespace platform
