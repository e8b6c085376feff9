#pragma once
// Collecting the media files of a folder tree: every regular file (a link to
// one counts) whose extension is on the supported list, from all sub-folders,
// sorted by full path without regard to ASCII case. Folders reached twice
// (through a link back up the tree, or two links to one folder) are scanned
// once, so a link loop ends.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace playlist {

// The extensions a folder scan takes, with their dots, blank-separated.
inline constexpr char kScanExtensionList[] = ".flac .mp3";

// The folder without a trailing "/" (one or more), except "/" itself.
std::string WithoutTrailingSeparator(std::string_view folder);
// folder + "/" + name, with exactly one separator between them.
std::string JoinPath(std::string_view folder, std::string_view name);
// From the last "." of the last path component on, the dot included; empty
// when that component has no dot.
std::string_view FileExtension(std::string_view path);
// ASCII letters compared as lower case, other bytes by value; negative when a
// sorts first.
int CompareFileNames(std::string_view a, std::string_view b);

struct FolderScanCallbacks {
  // A media file found, in listing order (the full list is sorted at the end).
  std::function<void(std::string path)> found;
  // Asked before each entry; true ends the scan after the entry in progress.
  std::function<bool()> stop;
};

// Scans folder and its sub-folders depth first and returns the paths found,
// sorted with CompareFileNames. A folder that cannot be listed contributes
// nothing. extensions is a blank-separated list such as kScanExtensionList.
std::vector<std::string> ScanFolderForMedia(const std::string& folder, std::string_view extensions,
                                            const FolderScanCallbacks& callbacks = {});

void SortFilePaths(std::vector<std::string>& paths);

}  // namespace playlist
