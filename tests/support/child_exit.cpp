/*
 * Polls with a waitpid that doesn't block, then sleeps 20 ms; the call that finds the child ended
 * also reaps it, so its code can be fetched only once.
 */
#include "support/child_exit.h"

#include <sys/wait.h>

#include <thread>

namespace testsupport {

std::optional<int> ExitCodeWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace testsupport
