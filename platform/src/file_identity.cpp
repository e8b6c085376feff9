/*
 * Takes a file's size and modification time from one stat call, which follows symbolic links; if
 * it fails, the identity returns as default-constructed.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace platform {

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return identity;
  identity.known = true;
  identity.sizeBytes = static_cast<int64_t>(info.st_size);
  identity.modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
  return identity;
}

}  // namespace platform
