// A child that is gone, or never was, is neither signalled nor waited for:
// its pid would then be -1 (every process), 0 (the test's own group), another
// child of the test's, or whatever process the machine has handed it to.
// Signal 0 is used throughout: sent by mistake, it does nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "support/child_process.h"

namespace {

using testsupport::Child;
using namespace std::chrono_literals;

Child Shell(const std::string& script) {
  testsupport::SpawnRequest request;
  request.argv = {"/bin/sh", "-c", script};
  request.env = {"PATH=/usr/bin:/bin"};
  return testsupport::Spawn(request);
}

// Whether the pid has ended and waits to be reaped.
bool IsZombie(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t nameEnd = line.rfind(')');
  return nameEnd != std::string::npos && line.compare(nameEnd + 1, 3, " Z ") == 0;
}

struct GoneCase {
  const char* name;
  std::function<Child()> make;
  std::optional<int> exitCode;  // what a finished child still tells
};

void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

const GoneCase kGoneCases[] = {
    {"PidMinusOne", [] { return Child(-1); }, std::nullopt},
    {"PidZero", [] { return Child(0); }, std::nullopt},
    {"SpawnThatFailed",
     [] {
       testsupport::SpawnRequest request;
       request.argv = {"/nonexistent/command"};
       return testsupport::Spawn(request);
     },
     std::nullopt},
    {"Reaped",
     [] {
       Child child = Shell("exit 3");
       EXPECT_EQ(child.ExitCodeWithin(60s), 3);
       return child;
     },
     3},
};

class GoneChild : public ::testing::TestWithParam<GoneCase> {};

TEST_P(GoneChild, IsNotSignalledAndReapsNoOtherChild) {
  // Another child of the test's, ended and not reaped yet: a wait for any
  // child would take it.
  Child other = Shell("exit 5");
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!IsZombie(other.pid()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(IsZombie(other.pid()));

  Child gone = GetParam().make();
  EXPECT_FALSE(gone.Unreaped());
  EXPECT_EQ(gone.pid(), -1);
  EXPECT_FALSE(gone.Signal(0));
  EXPECT_EQ(gone.ExitCodeWithin(100ms), GetParam().exitCode);
  EXPECT_EQ(gone.WaitForExit(100ms), GetParam().exitCode.value_or(-1));
  gone.Kill();

  EXPECT_TRUE(other.Unreaped());
  EXPECT_EQ(other.ExitCodeWithin(0ms), 5) << "the other child was reaped behind its back";
}

INSTANTIATE_TEST_SUITE_P(Cases, GoneChild, ::testing::ValuesIn(kGoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunningChild, IsSignalledUntilReapedAndKilledWhenItDoesNotEndInTime) {
  Child child = Shell("exec sleep 60");
  ASSERT_TRUE(child.Unreaped());
  EXPECT_TRUE(child.Signal(0));
  EXPECT_EQ(child.ExitCodeWithin(50ms), std::nullopt);
  EXPECT_EQ(child.WaitForExit(50ms), -1);
  EXPECT_FALSE(child.Unreaped());
  EXPECT_EQ(child.ExitCodeWithin(0ms), 128 + SIGKILL);
  EXPECT_FALSE(child.Signal(0));
}

TEST(RunningChild, MovedHandleOwnsItAlone) {
  Child first = Shell("exec sleep 60");
  const pid_t pid = first.pid();
  Child second = std::move(first);
  EXPECT_FALSE(first.Signal(0));
  EXPECT_EQ(second.pid(), pid);
  second = Child();
  EXPECT_NE(::waitpid(pid, nullptr, WNOHANG), 0) << "the replaced handle's child is reaped";
}

}  // namespace
