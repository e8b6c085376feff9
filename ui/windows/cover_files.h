#pragma once
// Where the artwork preview looks for a track's cover picture beside it.
#include <string>
#include <vector>

namespace ui::windows {

// In the order tried: "front.jpg" and "cover.jpg" in the track's folder, a
// JPEG named like the track (its extension, cut at the last "." of the file
// name, replaced by ".jpg"), and "folder.jpg".
std::vector<std::string> CoverCandidates(const std::string& trackPath);

// The file to read for a candidate. Cover files are usually named on systems
// that ignore the case of names ("Cover.JPG", "Folder.jpg"), so a candidate
// that does not exist as spelled is looked for in its folder without regard
// to ASCII case (the first such name in byte order). "" when there is none.
std::string ResolveCoverFile(const std::string& candidate);

// The text after the last "/" (all of it without one).
std::string FileNameOf(const std::string& path);

}  // namespace ui::windows
