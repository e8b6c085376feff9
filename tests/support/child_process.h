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

struct SpawnRequest {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string stderrPath;  // empty: /dev/null
  int stdoutFd = -1;       // -1: /dev/null
  int extraFd = -1;        // handed to the child as its fd 3
};

// The child's pid, or -1 when it could not be started. Its standard input is
// /dev/null.
pid_t Spawn(SpawnRequest request);

// The exit code (128 + the signal's number when a signal ended it), or -1
// when the child did not end in time; it is then killed.
int WaitForExit(pid_t pid, std::chrono::steady_clock::duration limit);

// Runs a command to its end (its stdoutFd is replaced) and returns its
// standard output, or nothing when it could not start, did not end within
// the time or exited with a code other than 0.
std::optional<std::string> OutputOf(SpawnRequest request, std::chrono::steady_clock::duration limit);

}  // namespace testsupport
