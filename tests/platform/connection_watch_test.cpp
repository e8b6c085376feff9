// A connection whose other end pauses is still there; one whose other end
// closed, or that its holder closed, is lost.
#include "platform/connection_watch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct Pair {
  Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
  ~Pair() {
    for (int end : ends)
      if (end >= 0) ::close(end);
  }
  void Close(int which) {
    ::close(ends[which]);
    ends[which] = -1;
  }
  int ends[2] = {-1, -1};
};

// The sockets the pair's first end is, among those opened since before.
std::vector<platform::ConnectedSocket> Watched(const std::vector<platform::ConnectedSocket>& before,
                                               int descriptor) {
  std::vector<platform::ConnectedSocket> opened =
      platform::SocketsOpenedSince(before, platform::ConnectedSockets());
  opened.erase(std::remove_if(opened.begin(), opened.end(),
                              [&](const platform::ConnectedSocket& s) { return s.descriptor != descriptor; }),
               opened.end());
  return opened;
}

TEST(ConnectionWatch, FindsOnlyTheConnectedStreamSocketsOpenedSince) {
  const auto before = platform::ConnectedSockets();
  Pair pair;
  const int datagram = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  const int unconnected = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const auto opened = platform::SocketsOpenedSince(before, platform::ConnectedSockets());
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(
      std::any_of(opened.begin(), opened.end(), [&](const auto& s) { return s.descriptor == pair.ends[0]; }));
  EXPECT_TRUE(
      std::any_of(opened.begin(), opened.end(), [&](const auto& s) { return s.descriptor == pair.ends[1]; }));
  ::close(datagram);
  ::close(unconnected);
}

TEST(ConnectionWatch, AQuietOrTalkingPeerIsNoLoss) {
  const auto before = platform::ConnectedSockets();
  Pair pair;
  const auto watched = Watched(before, pair.ends[0]);
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_FALSE(platform::AnyConnectionLost(watched));
  ASSERT_EQ(::write(pair.ends[1], "x", 1), 1);
  EXPECT_FALSE(platform::AnyConnectionLost(watched));
  // Nothing was read on the way.
  char byte = 0;
  EXPECT_EQ(::read(pair.ends[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
}

TEST(ConnectionWatch, APeerThatClosedIsALoss) {
  const auto before = platform::ConnectedSockets();
  Pair pair;
  const auto watched = Watched(before, pair.ends[0]);
  ASSERT_EQ(watched.size(), 1u);
  ASSERT_EQ(::write(pair.ends[1], "x", 1), 1);
  pair.Close(1);
  EXPECT_TRUE(platform::AnyConnectionLost(watched));
}

TEST(ConnectionWatch, ASocketClosedOrReplacedByItsHolderIsALoss) {
  const auto before = platform::ConnectedSockets();
  Pair pair;
  const auto watched = Watched(before, pair.ends[0]);
  ASSERT_EQ(watched.size(), 1u);
  pair.Close(0);
  EXPECT_TRUE(platform::AnyConnectionLost(watched));
  // The descriptor number handed out again, to another connected socket.
  Pair other;
  ASSERT_EQ(other.ends[0], watched[0].descriptor);
  EXPECT_TRUE(platform::AnyConnectionLost(watched));
}

TEST(ConnectionWatch, NoSocketsIsNoLoss) { EXPECT_FALSE(platform::AnyConnectionLost({})); }

}  // namespace
