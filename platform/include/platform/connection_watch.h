#pragma once
// Whether a library's connection to a server still has a server at its
// other end. A sound server's ALSA plug-in talks to its server over a local
// stream socket that it opens when the device is opened: a server that
// pauses keeps that socket open, a server that dies closes it, and the
// plug-in's own calls cannot be asked about it from another thread.
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// One local stream socket of this process that is connected to a server's
// address, as a descriptor and the socket behind it (a descriptor number is
// used again once it is closed).
struct ConnectedSocket {
  int descriptor = -1;
  ino_t inode = 0;
  // The server's address: a path, or "@" and the name of an abstract one.
  std::string server;
};

// The local stream sockets connected to a server's address that this process
// holds now (not those it accepted from clients of its own).
std::vector<ConnectedSocket> ConnectedSockets();

// The sockets of `now` that `before` did not hold.
std::vector<ConnectedSocket> SocketsOpenedSince(const std::vector<ConnectedSocket>& before,
                                                const std::vector<ConnectedSocket>& now);

// Whether one of the sockets has been closed by its holder, or its other end
// has closed or hung up. Never blocks and reads nothing from them.
bool AnyConnectionLost(const std::vector<ConnectedSocket>& sockets);

}  // namespace platform
