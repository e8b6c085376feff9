// One instance per user and settings folder, whatever the environment: the
// program run as a child process with other TMPDIR and XDG_RUNTIME_DIR values.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/child_exit.h"
#include "support/temp_dir.h"

extern char** environ;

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
  pid_t Start(const std::string& run) {
    const std::string own = dir_.File(run);
    ::mkdir(own.c_str(), 0700);
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + own, "XDG_RUNTIME_DIR=" + own,
                                    "XDG_CONFIG_HOME=" + dir_.File("config"), "HOME=" + dir_.path()};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0 ||
          entry.rfind("UBSAN_OPTIONS=", 0) == 0)
        env.push_back(entry);
    }
    std::vector<char*> argv = {exe_.data(), nullptr}, envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = own + "/stderr.txt";
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, exe_.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Exit code, or -1 when the child still runs after the time.
  static int Wait(pid_t pid, std::chrono::milliseconds limit) {
    return testsupport::ExitCodeWithin(pid, limit).value_or(-1);
  }

  static void End(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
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
  const pid_t first = program.Start("first");
  ASSERT_TRUE(program.WaitForSocket());

  for (const char* later : {"second", "third"}) {
    const pid_t pid = program.Start(later);
    const int laterExit = Program::Wait(pid, std::chrono::seconds(60));
    EXPECT_EQ(laterExit, 0) << later;
    if (laterExit == -1) Program::End(pid);
    EXPECT_EQ(Program::Wait(first, std::chrono::milliseconds(0)), -1) << "the first instance still runs";
    EXPECT_TRUE(program.SocketThere()) << "a live instance's socket stays";
  }

  // Killed, it leaves its socket; the next start finds it stale and runs.
  Program::End(first);
  ASSERT_TRUE(program.SocketThere());
  const pid_t next = program.Start("next");
  // A start that found the stale socket takes it over and listens on it; the
  // next start must wait for that, however slow the machine.
  EXPECT_TRUE(program.WaitUntilSocketAnswers());
  EXPECT_EQ(Program::Wait(next, std::chrono::milliseconds(0)), -1) << "a stale socket must not stop a start";
  const pid_t after = program.Start("after");
  const int afterExit = Program::Wait(after, std::chrono::seconds(60));
  EXPECT_EQ(afterExit, 0);
  if (afterExit == -1) Program::End(after);
  Program::End(next);
}

}  // namespace
