/*
 * Builds the list of places a track's cover may be, then turns a candidate into a file that
 * exists. An exact match costs one check; only a miss lists the folder and compares names without
 * ASCII case.
 */
#include "ui/windows/cover_files.h"

#include "platform/paths.h"

namespace ui::windows {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Bytes outside A to Z pass unchanged whatever the locale, so accented letters in UTF-8 match only
// when identical.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> CoverCandidates(const std::string& trackPath) {
  const std::string folder = FolderOf(trackPath);
  const size_t nameStart = folder.size();
  // A dot before the file name belongs to a folder: "/a.b/song" keeps its whole path as stem and
  // gives "/a.b/song.jpg", not "/a.jpg".
  const size_t dot = trackPath.rfind('.');
  const std::string stem =
      (dot != std::string::npos && dot >= nameStart) ? trackPath.substr(0, dot) : trackPath;
  const std::string named = stem + ".jpg";
  return {folder + "front.jpg", folder + "cover.jpg", named, FolderOf(named) + "folder.jpg"};
}

std::string ResolveCoverFile(const std::string& candidate) {
  if (platform::IsRegularFile(candidate)) return candidate;
  const std::string folder = FolderOf(candidate);
  const std::string name = FileNameOf(candidate);
  std::vector<platform::FolderEntry> entries;
  if (folder.empty() || !platform::ListFolder(folder, &entries)) return std::string();
  const std::string* best = nullptr;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.isFolder || !EqualIgnoringAsciiCase(entry.name, name)) continue;
    // Taking the lowest name makes the result independent of the listing's order: "COVER.JPG" wins
    // over "Cover.jpg".
    if (!best || entry.name < *best) best = &entry.name;
  }
  if (!best) return std::string();
  const std::string path = folder + *best;
  return platform::IsRegularFile(path) ? path : std::string();
}

}  // namespace ui::windows
