#pragma once
// Replacing a file in one step, so that a reader sees the old text or the new
// one and a write that stops half way (full disk, a kill) leaves the old file
// whole. The new text goes to a temporary file in the same folder, is synced
// to disk, takes the mode of the file it replaces and is renamed over it.
// A path that is a symbolic link (or a chain of them) is not replaced itself:
// the link's final target is, in the target's folder, so the link stays and
// the file it leads to gets the new text. A dangling link gets its target
// made; a loop of links fails with ELOOP.
//
// The temporary name is short, hidden and made with mkstemp
// (".bransomelle-tmp-" and six characters): it fits beside a file of any valid
// name, and it can never be a user's own file. While it is written it is
// locked (flock), so a later run can tell a temporary file whose writer was
// killed from one being written right now, and remove only the first kind.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

inline constexpr char kReplacementFilePrefix[] = ".bransomelle-tmp-";

class FileReplacement {
 public:
  // Removes stale temporary files from the folder of path, then creates a
  // temporary file of its own there. IsOpen() tells whether that worked.
  explicit FileReplacement(const std::string& path);
  // A replacement that was not committed removes its temporary file; the old
  // file stays as it was.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Adds bytes to the new text. False once any write failed.
  bool Write(const void* data, size_t length);
  // Writes what is buffered. False once any write failed.
  bool Flush();
  // Flushes, syncs, sets the mode (the replaced file's, else 0644 less the
  // umask), renames the temporary file over the path and syncs the folder.
  // False when any step failed: the old file is then untouched.
  bool Commit();
  // The errno of the first failure; 0 when nothing failed.
  int ErrorNumber() const { return error_; }
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  bool Fail(int error);
  void Discard();

  std::string path_;
  std::string folder_;
  std::string temporaryPath_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

// True for a name a FileReplacement gives its temporary file.
bool IsReplacementFileName(const std::string& name);

// Removes the temporary files of replacements in the folder whose writers are
// gone (killed before they could finish or clean up); those still locked by a
// live writer stay, and so does anything that is not a regular file of this
// user.
void RemoveStaleReplacementFiles(const std::string& folder);

}  // namespace platform
