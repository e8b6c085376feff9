/*
 * Finds commands, starts them with posix_spawn and follows each through a Child that owns its pid.
 * Spawn wraps the new pid, or -1 on failure, in a Child. Waiting goes through Reap, which stores
 * the exit code and sets pid_ to -1, so pid_ > 0 is the one condition under which a signal or a
 * wait goes out. OutputOf joins the parts: it reads the child's output from a pipe, then asks
 * WaitForExit for the code within what is left of the same time.
 */
#include "support/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

extern char** environ;

namespace testsupport {

using Clock = std::chrono::steady_clock;

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    // end > start passes over an empty entry, as in "/a::/b" or after a trailing colon; it would
    // otherwise turn into "/" + name.
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

Child::Child(pid_t pid) : pid_(pid > 0 ? pid : -1) {}

Child::~Child() { Kill(); }

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(std::exchange(other.exitCode_, std::nullopt)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The child held so far must go first: once pid_ is overwritten, nothing could signal or reap
    // it.
    Kill();
    pid_ = std::exchange(other.pid_, -1);
    exitCode_ = std::exchange(other.exitCode_, std::nullopt);
  }
  return *this;
}

bool Child::Reap(bool block) {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t reaped;
  do {
    // Returns 0 only with WNOHANG, while the child still runs; a blocking call interrupted by a
    // signal handler is repeated.
    reaped = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == 0) return false;
  // Anything but our pid (ECHILD) means it is no longer ours to wait for or
  // to signal, and its exit code is unknown.
  exitCode_ = reaped != pid_ ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = -1;
  return true;
}

bool Child::Signal(int signal) { return pid_ > 0 && ::kill(pid_, signal) == 0; }

std::optional<int> Child::ExitCodeWithin(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return exitCode_;
  const auto deadline = Clock::now() + limit;
  // The check comes before the clock, so even a limit of 0 finds a child that has already ended.
  do {
    if (Reap(false)) return exitCode_;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

int Child::WaitForExit(Clock::duration limit) {
  if (std::optional<int> code = ExitCodeWithin(std::chrono::duration_cast<std::chrono::milliseconds>(limit)))
    return *code;
  Kill();
  return -1;
}

void Child::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // SIGKILL can't be caught or ignored, so a wait without a limit is fine here. It leaves 128 + 9
  // = 137 as the exit code for later ExitCodeWithin calls.
  Reap(true);
}

std::vector<std::string> SanitizerOptions() {
  std::vector<std::string> options;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    for (const char* name : {"ASAN_OPTIONS=", "LSAN_OPTIONS=", "UBSAN_OPTIONS="})
      if (entry.rfind(name, 0) == 0) options.push_back(entry);
  }
  return options;
}

Child Spawn(SpawnRequest request) {
  // These pointers lead into request's own strings, which is why request is taken by value and
  // must stay unchanged until posix_spawn returns.
  std::vector<char*> argv, env;
  for (auto& a : request.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : request.env) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The file actions run in the child in the order they are added, so descriptors are put in place
  // before addclosefrom_np closes the rest. dup2 gives a copy without close-on-exec, so a pipe
  // made with O_CLOEXEC still reaches the child.
  if (request.stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, request.stdoutFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  const std::string errPath = request.stderrPath.empty() ? "/dev/null" : request.stderrPath;
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (request.extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, request.extraFd, 3);
  // Nothing else the test holds goes along: a server that outlives a test
  // killed by its runner would keep the runner's pipes, or a lock taken
  // around the run, open for as long as it lives.
  posix_spawn_file_actions_addclosefrom_np(&actions, request.extraFd >= 0 ? 4 : 3);
  pid_t pid = -1;
  // posix_spawn does not search $PATH, so argv[0] has to be a path such as FindInPath returns; its
  // "" for a missing command ends here as pid -1.
  if (argv[0] == nullptr || posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return Child(pid);
}

std::optional<std::string> OutputOf(SpawnRequest request, Clock::duration limit) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  request.stdoutFd = out[1];
  // The parent's write end is closed straight after the spawn: read reports the end of the output
  // only when no write end is left open.
  Child child = Spawn(std::move(request));
  ::close(out[1]);
  // Read with the same deadline: a child that hangs with its output open
  // would otherwise hold the read for good.
  const auto deadline = Clock::now() + limit;
  std::string text;
  bool ended = false;
  while (!ended && Clock::now() < deadline) {
    pollfd readable{out[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // At least 1 ms: a negative timeout would make poll wait without limit, and the last fraction
    // of a millisecond, cut to 0, would make the loop spin.
    const int ready = ::poll(&readable, 1, static_cast<int>(std::max<long long>(1, left.count())));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0)
      text.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      ended = true;
  }
  ::close(out[0]);
  // Without an end of output the time is used up, so WaitForExit looks once and then kills the
  // child.
  const auto left = ended ? deadline - Clock::now() : Clock::duration::zero();
  if (child.WaitForExit(std::max(left, Clock::duration::zero())) != 0) return std::nullopt;
  return text;
}

}  // namespace testsupport
