/*
 * Gives a test a scratch folder that removes itself, with small helpers to write, read and list
 * files. The helpers report failure through their results, while a scratch folder that cannot be
 * made throws.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/paths.h"

namespace testsupport {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bransomelle-test-XXXXXX";
  // mkdtemp replaces the X's in place, so the path is known only after the call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make read-only folders that a test left behind removable again.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Permissions are widened before the iterator steps into the folder, so a locked one can still
    // be entered. Symlinks are left out because the change would reach their target, perhaps
    // outside this folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  }
  // The walk does not visit the top folder itself.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string ProgramDir() {
  const char* dir = std::getenv("BRANSOMELLE_PROGRAM_DIR");
  return dir ? dir : "";
}

std::vector<std::string> SortedNamesIn(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, &entries);
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  // Sorted so that tests can compare the list whatever order the folder is read in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
