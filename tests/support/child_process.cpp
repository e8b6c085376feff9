#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "support/child_exit.h"

namespace testsupport {

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

pid_t Spawn(SpawnRequest request) {
  std::vector<char*> argv, env;
  for (auto& a : request.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : request.env) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (request.stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, request.stdoutFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  const std::string errPath = request.stderrPath.empty() ? "/dev/null" : request.stderrPath;
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (request.extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, request.extraFd, 3);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitForExit(pid_t pid, std::chrono::steady_clock::duration limit) {
  if (std::optional<int> code =
          ExitCodeWithin(pid, std::chrono::duration_cast<std::chrono::milliseconds>(limit)))
    return *code;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

std::optional<std::string> OutputOf(SpawnRequest request, std::chrono::steady_clock::duration limit) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  request.stdoutFd = out[1];
  const pid_t pid = Spawn(std::move(request));
  ::close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  if (pid <= 0 || WaitForExit(pid, limit) != 0) return std::nullopt;
  return text;
}

}  // namespace testsupport
