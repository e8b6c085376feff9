// One instance per user and settings folder, whatever the environment: the
// program run as a child process with other TMPDIR and XDG_RUNTIME_DIR values.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

class Program {
 public:
  Program() {
    const std::string program = dir_.File("prog");
    ::mkdir(program.c_str(), 0755);
    ::mkdir((program + "/plugins").c_str(), 0755);
    exe_ = program + "/bransomelle";
    if (::link(std::getenv("BRANSOMELLE_EXE"), exe_.c_str()) != 0) {
      testsupport::WriteFileBytes(exe_, testsupport::ReadFileBytes(std::getenv("BRANSOMELLE_EXE")));
      ::chmod(exe_.c_str(), 0755);
    }
    testsupport::WriteFileBytes(program + "/plugins/fixture.so",
                                testsupport::ReadFileBytes(std::getenv("FIXTURE_PLUGIN")));
  }

  // Starts the program with the same settings folder and a TMPDIR and
  // XDG_RUNTIME_DIR of the run's own.
  testsupport::Child Start(const std::string& run) {
    const std::string own = dir_.File(run);
    ::mkdir(own.c_str(), 0700);
    testsupport::SpawnRequest request;
    request.argv = {exe_};
    request.env = {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + own, "XDG_RUNTIME_DIR=" + own,
                   "XDG_CONFIG_HOME=" + dir_.File("config"), "HOME=" + dir_.path()};
    for (const std::string& option : testsupport::SanitizerOptions()) request.env.push_back(option);
    request.stderrPath = own + "/stderr.txt";
    testsupport::Child child = testsupport::Spawn(std::move(request));
    EXPECT_TRUE(child.Unreaped()) << "the program did not start";
    return child;
  }

  // Exit code, or -1 when the child still runs after the time.
  static int Wait(testsupport::Child& child, std::chrono::milliseconds limit) {
    return child.ExitCodeWithin(limit).value_or(-1);
  }

  std::string Socket() const {
    return dir_.File("config/Bransomelle/.bransomelle_superhost-" + std::to_string(::getuid()));
  }
  bool SocketThere() const {
    struct stat info;
    return ::lstat(Socket().c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
  }
  // A live instance listens: a connection is taken. A stale socket refuses it.
  bool SocketAnswers() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string path = Socket();
    if (path.size() >= sizeof address.sun_path) {
      ::close(fd);
      return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
  }
  bool WaitUntilSocketAnswers() const {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!SocketAnswers() && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return SocketAnswers();
  }

  bool WaitForSocket() const {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!SocketThere() && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return SocketThere();
  }

 private:
  testsupport::TempDir dir_;
  std::string exe_;
};

TEST(SingleInstanceProgram, SecondStartWithAnotherTmpdirRaisesTheFirstAndEnds) {
  Program program;
  testsupport::Child first = program.Start("first");
  ASSERT_TRUE(program.WaitForSocket());

  for (const char* later : {"second", "third"}) {
    testsupport::Child child = program.Start(later);
    EXPECT_EQ(Program::Wait(child, std::chrono::seconds(60)), 0) << later;
    EXPECT_EQ(Program::Wait(first, std::chrono::milliseconds(0)), -1) << "the first instance still runs";
    EXPECT_TRUE(program.SocketThere()) << "a live instance's socket stays";
  }

  // Killed, it leaves its socket; the next start finds it stale and runs.
  first.Kill();
  ASSERT_TRUE(program.SocketThere());
  testsupport::Child next = program.Start("next");
  // A start that found the stale socket takes it over and listens on it; the
  // next start must wait for that, however slow the machine.
  EXPECT_TRUE(program.WaitUntilSocketAnswers());
  EXPECT_EQ(Program::Wait(next, std::chrono::milliseconds(0)), -1) << "a stale socket must not stop a start";
  testsupport::Child after = program.Start("after");
  EXPECT_EQ(Program::Wait(after, std::chrono::seconds(60)), 0);
}

}  // namespace
