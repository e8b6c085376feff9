// The instance claim within one process: each SingleInstance takes its own
// lock, exactly as two processes would.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

bool IsSocket(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Knocks must arrive through the event loop of the claiming instance.
int KnocksSeen(platform::SingleInstance& first, platform::SingleInstance& later) {
  int raised = 0;
  first.ListenForRaise([&](const std::string&) { ++raised; });
  EXPECT_TRUE(later.AskOtherInstanceToRaise(""));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (raised == 0 && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
  return raised;
}

TEST(SingleInstance, OneClaimPerFolderAndLaterStartsKnock) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  // A folder too long for a socket address is served as well.
  testsupport::TempDir dir;
  for (const std::string& folder : {dir.path() + "/", dir.File(std::string(120, 'f')) + "/"}) {
    ASSERT_TRUE(platform::MakeFolders(folder));
    const std::string socket = folder + platform::SingleInstance::SocketFileName();
    {
      platform::SingleInstance first(folder);
      EXPECT_FALSE(first.OtherInstanceRuns());
      EXPECT_TRUE(IsSocket(socket));
      struct stat info;
      ASSERT_EQ(::stat(socket.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u);

      platform::SingleInstance second(folder);
      EXPECT_TRUE(second.OtherInstanceRuns());
      EXPECT_EQ(KnocksSeen(first, second), 1) << folder;
      // The later start leaves the live instance's socket alone.
      EXPECT_TRUE(IsSocket(socket));
    }
    EXPECT_FALSE(IsSocket(socket));  // removed by its owner at the end
    EXPECT_TRUE(platform::IsRegularFile(folder + platform::SingleInstance::LockFileName()));
  }
}

TEST(SingleInstance, SocketOfAKilledInstanceIsReplaced) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  testsupport::TempDir dir;
  const std::string folder = dir.path() + "/";
  const std::string socket = folder + platform::SingleInstance::SocketFileName();
  // What a killed instance leaves: its lock file and a socket nobody listens on.
  ASSERT_TRUE(testsupport::WriteFileBytes(folder + platform::SingleInstance::LockFileName(), ""));
  const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(dead);

  platform::SingleInstance first(folder);
  EXPECT_FALSE(first.OtherInstanceRuns());
  platform::SingleInstance second(folder);
  EXPECT_EQ(KnocksSeen(first, second), 1);
}

// A later start hands its activation token from the desktop to the running
// instance; what is too long to be one raises it without one.
TEST(SingleInstance, AKnockBringsTheLaterStartsActivationToken) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  testsupport::TempDir dir;
  const std::string folder = dir.path() + "/";
  platform::SingleInstance first(folder);
  std::vector<std::string> tokens;
  first.ListenForRaise([&](const std::string& token) { tokens.push_back(token); });
  const std::string longToken(1025, 't');
  for (const std::string& token : {std::string("sway-1234_abc"), std::string(), longToken}) {
    platform::SingleInstance later(folder);
    EXPECT_TRUE(later.AskOtherInstanceToRaise(token));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (tokens.size() < 3 && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
  EXPECT_EQ(tokens, (std::vector<std::string>{"sway-1234_abc", "", ""}));
}

}  // namespace
