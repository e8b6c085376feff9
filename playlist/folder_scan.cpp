/*
 * Walks a folder tree depth first and gathers the regular files whose extension is on a
 * blank-separated list. ScanFolderForMedia splits that list, passes one ScanState by reference
 * through the recursion of ScanInto, and sorts the result once the walk has ended. The state holds
 * the visited folders, the paths found and the stop flag, so every level sees what the others did.
 * The path and comparison helpers work on text alone and do not touch the file system.
 */
#include "playlist/folder_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/paths.h"
#include "playlist/ascii_text.h"
#include "playlist/tokenizer.h"

namespace playlist {
namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

struct ScanState {
  std::vector<std::string> extensions;
  const FolderScanCallbacks& callbacks;
  std::set<FolderIdentity> visited;
  std::vector<std::string> found;
  // Stays set once the stop callback has returned true, so the outer levels of the recursion
  // return too, without asking it again.
  bool stopped = false;
};

bool HasScanExtension(std::string_view path, const std::vector<std::string>& extensions) {
  const std::string_view extension = FileExtension(path);
  if (extension.empty()) return false;
  for (const std::string& wanted : extensions)
    if (EqualsIgnoringAsciiCase(extension, wanted)) return true;
  return false;
}

void ScanInto(const std::string& folder, ScanState& state) {
  // stat() follows links: a link to a folder is scanned as that folder,
  // once, however many ways lead to it.
  struct stat folderInfo {};
  if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) return;
  // The folder is marked before its entries are read, so a link back to an ancestor still being
  // listed ends here.
  if (!state.visited.insert({folderInfo.st_dev, folderInfo.st_ino}).second) return;

  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, &entries)) return;
  for (const platform::FolderEntry& entry : entries) {
    if (state.stopped || (state.callbacks.stop && state.callbacks.stop())) {
      state.stopped = true;
      return;
    }
    // Following ".." from the start folder would climb out of the tree, since that parent has not
    // been visited.
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = JoinPath(folder, entry.name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) continue;  // a dangling link, or gone meanwhile
    if (S_ISDIR(info.st_mode)) {
      ScanInto(path, state);
    } else if (S_ISREG(info.st_mode) && HasScanExtension(entry.name, state.extensions)) {
      if (state.callbacks.found) state.callbacks.found(path);
      state.found.push_back(path);
    }
  }
}

}  // namespace

std::string WithoutTrailingSeparator(std::string_view folder) {
  // The first character is kept whatever it is: "/music//" gives "/music", "/" stays "/" and an
  // empty folder stays empty.
  size_t end = folder.size();
  while (end > 1 && folder[end - 1] == '/') --end;
  return std::string(folder.substr(0, end));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path = WithoutTrailingSeparator(folder);
  size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  // The root already ends in its separator. An empty folder gets one as well, so "" and "a.mp3"
  // give "/a.mp3".
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name.substr(start));
  return path;
}

std::string_view FileExtension(std::string_view path) {
  // Only the last component is searched: "/a.b/song" has no extension, while a file named ".mp3"
  // is all extension.
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

int CompareFileNames(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void SortFilePaths(std::vector<std::string>& paths) {
  // Paths that differ only in ASCII case compare equal and keep their listing order.
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::string& a, const std::string& b) { return CompareFileNames(a, b) < 0; });
}

std::vector<std::string> ScanFolderForMedia(const std::string& folder, std::string_view extensions,
                                            const FolderScanCallbacks& callbacks) {
  ScanState state{{}, callbacks, {}, {}, false};
  Tokenizer tokenizer;
  // If the list cannot be split, no extension is wanted and the result is empty.
  if (TokenizeText(tokenizer, extensions) == 0)
    for (int i = 0; i < tokenizer.TokenCount(); ++i) state.extensions.emplace_back(tokenizer.Token(i));
  if (!folder.empty()) ScanInto(WithoutTrailingSeparator(folder), state);
  SortFilePaths(state.found);
  // A member is not moved implicitly on return; without the move the list would be copied.
  return std::move(state.found);
}

}  // namespace playlist
