#pragma once
#include <string>
#include <vector>

namespace platform {

// The folder of the running executable, ending in "/".
std::string ExecutableFolder();
// $XDG_CONFIG_HOME, else $HOME/.config, without a trailing "/"; empty when
// neither is set.
std::string RoamingConfigFolder();
// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);
bool IsFolder(const std::string& path);
// 0 when path is a folder this process may make files in; else the errno
// that tells why not (ENOTDIR for a file in its place).
int FolderWriteError(const std::string& path);
bool IsRegularFile(const std::string& path);
bool RemoveFile(const std::string& path);
// Renames from to to, unless to exists: then nothing changes. 0, or the
// errno of the failure (EEXIST when to was there).
int RenameWithoutReplacing(const std::string& from, const std::string& to);
// The text after the last "/".
std::string FileNamePart(const std::string& path);

struct FolderEntry {
  std::string name;
  bool isFolder = false;
};
// The entries of a folder ("." and ".." excepted) in the order the system
// lists them; false when the folder cannot be listed.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries);

}  // namespace platform
