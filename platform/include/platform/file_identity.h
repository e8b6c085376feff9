#pragma once
// Tells one version of a file from another without reading it: its size and
// its modification time to the nanosecond.
#include <cstdint>
#include <string>

namespace platform {

struct FileIdentity {
  // False when the file could not be looked at (missing, unreadable folder).
  bool known = false;
  int64_t sizeBytes = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path, following symbolic links.
FileIdentity IdentityOf(const std::string& path);

}  // namespace platform
