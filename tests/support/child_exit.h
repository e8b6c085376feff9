#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>

namespace testsupport {

// The child's exit code (128 + the signal's number when a signal ended it)
// once it has ended within the time, or nothing while it still runs.
std::optional<int> ExitCodeWithin(pid_t pid, std::chrono::milliseconds limit);

}  // namespace testsupport
