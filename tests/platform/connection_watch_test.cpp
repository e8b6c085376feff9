// A connection whose server pauses is still there; one whose server closed
// its end, or that its holder closed, is lost.
#include "platform/connection_watch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "support/temp_dir.h"

namespace {

// A listening socket of the test's own, a client connected to it and the
// connection the listener accepted.
struct Connection {
  // One thread can play both sides because connect() on a Unix stream socket returns once the
  // connection waits in the listener's backlog, so accept() may follow it. bind and listen must
  // come before connect, or it is refused.
  Connection() {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string path = dir.File("server");
    // The address was zeroed above and one byte is held back, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener, 1), 0);
    client = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    server = ::accept(listener, nullptr, nullptr);
  }
  ~Connection() {
    // Ends already closed hold -1 and are skipped; closing their old number again could hit a
    // descriptor since given to something else.
    for (int end : {listener, client, server})
      if (end >= 0) ::close(end);
  }
  static void Close(int& end) {
    ::close(end);
    end = -1;
  }
  testsupport::TempDir dir;
  int listener = -1;
  int client = -1;
  int server = -1;
};

// Takes a fresh snapshot, so call it only after opening whatever the test wants found.
std::vector<platform::ConnectedSocket> OpenedSince(const std::vector<platform::ConnectedSocket>& before) {
  return platform::SocketsOpenedSince(before, platform::ConnectedSockets());
}

TEST(ConnectionWatch, FindsOnlyTheConnectionsToAServerOpenedSince) {
  const auto before = platform::ConnectedSockets();
  Connection connection;
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);  // no server's address at either end
  const int datagram = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  const int unconnected = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const auto opened = OpenedSince(before);
  // The accepted end is connected too, but its peer, the client, was never bound to a path, so the
  // client alone counts.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].descriptor, connection.client);
  EXPECT_EQ(opened[0].server, connection.dir.File("server"));
  for (int end : {pair[0], pair[1], datagram, unconnected}) ::close(end);
}

TEST(ConnectionWatch, AQuietOrTalkingServerIsNoLoss) {
  const auto before = platform::ConnectedSockets();
  Connection connection;
  const auto watched = OpenedSince(before);
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_FALSE(platform::AnyConnectionLost(watched));
  ASSERT_EQ(::write(connection.server, "x", 1), 1);
  EXPECT_FALSE(platform::AnyConnectionLost(watched));
  // Nothing was read on the way.
  char byte = 0;
  // Had the watch consumed the byte, this blocking read would hang, since the server end is still
  // open.
  EXPECT_EQ(::read(connection.client, &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
}

TEST(ConnectionWatch, AServerThatClosedItsEndIsALoss) {
  const auto before = platform::ConnectedSockets();
  Connection connection;
  const auto watched = OpenedSince(before);
  ASSERT_EQ(watched.size(), 1u);
  // The unread byte makes this harder: the loss must show even while data still waits in front of
  // the end of the stream.
  ASSERT_EQ(::write(connection.server, "x", 1), 1);
  Connection::Close(connection.server);
  EXPECT_TRUE(platform::AnyConnectionLost(watched));
}

TEST(ConnectionWatch, ASocketClosedOrReplacedByItsHolderIsALoss) {
  const auto before = platform::ConnectedSockets();
  Connection connection;
  const auto watched = OpenedSince(before);
  ASSERT_EQ(watched.size(), 1u);
  Connection::Close(connection.client);
  EXPECT_TRUE(platform::AnyConnectionLost(watched));
  // The descriptor number handed out again, to another socket.
  const int other = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // POSIX hands out the lowest free number, which is the one the client just gave up.
  ASSERT_EQ(other, watched[0].descriptor);
  // The number is open again here, so checking only that the descriptor is valid would miss the
  // loss.
  EXPECT_TRUE(platform::AnyConnectionLost(watched));
  ::close(other);
}

TEST(ConnectionWatch, NoSocketsIsNoLoss) { EXPECT_FALSE(platform::AnyConnectionLost({})); }

}  // namespace
