#pragma once
// Child processes of the tests: the program itself, X servers, xdotool,
// jackd. Started with posix_spawn and an environment of the test's own.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The full path of a command found in $PATH, or "" when there is none.
std::string FindInPath(const std::string& name);

// A child process of the test's own. It is signalled and waited for only
// until it has been reaped: up to then its pid cannot be another process's,
// however quickly the machine hands pids out again. A child that never
// started, or that has been reaped, is neither signalled nor waited for, so
// no call can reach pid -1 (every process) or another child of the test.
class Child {
 public:
  Child() = default;
  // Takes over a pid that this process started; a pid <= 0 is no child.
  explicit Child(pid_t pid);
  // A child that has not been reaped yet is killed and reaped.
  ~Child();
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Started and not reaped yet (it may have ended and wait as a zombie).
  bool Unreaped() const { return pid_ > 0; }
  // The pid while unreaped, else -1.
  pid_t pid() const { return pid_; }

  // Sends the signal while the child is unreaped; false otherwise.
  bool Signal(int signal);
  // The exit code (128 + the signal's number when a signal ended it) once
  // the child has ended within the time, else nothing: it goes on. A child
  // reaped before gives its exit code again at once; one that never started
  // gives nothing.
  std::optional<int> ExitCodeWithin(std::chrono::milliseconds limit);
  // The exit code, or -1 when the child did not end within the time (it is
  // then killed and reaped) or never started.
  int WaitForExit(std::chrono::steady_clock::duration limit);
  // SIGKILL and reaps, unless reaped already.
  void Kill();

 private:
  // Reaps the child if it has ended; true once it is reaped.
  bool Reap(bool block);

  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

struct SpawnRequest {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string stderrPath;  // empty: /dev/null
  int stdoutFd = -1;       // -1: /dev/null
  int extraFd = -1;        // handed to the child as its fd 3
};

// The sanitizers' options of the test's own environment ("NAME=value"), for
// a child of the same build to run with.
std::vector<std::string> SanitizerOptions();

// The child, which has not started when posix_spawn failed. Its standard
// input is /dev/null.
Child Spawn(SpawnRequest request);

// Runs a command to its end (its stdoutFd is replaced) and returns its
// standard output, or nothing when it could not start, did not end within
// the time or exited with a code other than 0.
std::optional<std::string> OutputOf(SpawnRequest request, std::chrono::steady_clock::duration limit);

}  // namespace testsupport
