/*
 * Reads a zip file through minizip into a map from entry name to bytes, which is then searched by
 * exact name. Load walks the archive in order and hands named, non-folder entries to
 * ReadCurrentEntry, whose result decides whether the bytes are kept, the entry is passed over or
 * the whole load stops.
 */
#include "ui/theme/theme_archive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <climits>
#include <new>

namespace ui {
namespace {

// The archive handle, closed on every way out of Load.
class OpenArchive {
 public:
  explicit OpenArchive(const std::string& path) : handle_(unzOpen64(path.c_str())) {}
  ~OpenArchive() {
    if (handle_) unzClose(handle_);
  }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;
  unzFile get() const { return handle_; }

 private:
  unzFile handle_;
};

enum class EntryRead { Stored, Dropped, Failed };

// Reads the current entry whole. Dropped when it is too large, reads short
// or fails its checksum; Failed when opening or reading reports an error.
EntryRead ReadCurrentEntry(unzFile archive, uint64_t size, std::vector<unsigned char>* bytes) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) {
    unzCloseCurrentFile(archive);
    return EntryRead::Failed;
  }
  if (size > ThemeArchive::kMaxEntryBytes) {
    unzCloseCurrentFile(archive);
    return EntryRead::Dropped;
  }
  try {
    bytes->assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    unzCloseCurrentFile(archive);
    return EntryRead::Dropped;
  }
  size_t got = 0;
  // One read may return less than was asked, so this goes on until the buffer is full. An entry of
  // size 0 skips the loop and can be stored as an empty vector.
  while (got < bytes->size()) {
    // The count comes back as an int, so one request is capped at INT_MAX.
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes->size() - got, INT_MAX));
    const int read = unzReadCurrentFile(archive, bytes->data() + got, chunk);
    if (read < 0) {
      unzCloseCurrentFile(archive);
      return EntryRead::Failed;
    }
    // The data ended before the stated size; the short count becomes Dropped below.
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  // minizip reports a checksum mismatch on closing, once the entry has been read to its end, so
  // this result must be checked.
  const int closed = unzCloseCurrentFile(archive);
  if (got != bytes->size() || closed != UNZ_OK) return EntryRead::Dropped;
  return EntryRead::Stored;
}

}  // namespace

const std::vector<unsigned char>* ThemeSource::Find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

// Entries already held stay, so a second Load without Clear adds to them.
bool ThemeArchive::Load(const std::string& path) {
  path_ = path;
  OpenArchive archive(path);
  if (!archive.get()) return false;

  unz_global_info64 global;
  if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) return false;
  if (global.number_entry == 0) return true;
  if (unzGoToFirstFile(archive.get()) != UNZ_OK) return false;

  for (uint64_t i = 0; i < global.number_entry; ++i) {
    unz_file_info64 info;
    char name[kNameBufferBytes];
    if (unzGetCurrentFileInfo64(archive.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return false;
    }
    // minizip leaves the name unterminated when it fills the buffer.
    name[std::min<uint64_t>(info.size_filename, sizeof name - 1)] = '\0';
    const std::string entryName(name);

    if (!entryName.empty() && entryName.back() != '\\') {
      std::vector<unsigned char> bytes;
      switch (ReadCurrentEntry(archive.get(), info.uncompressed_size, &bytes)) {
        case EntryRead::Failed:
          return false;
        case EntryRead::Dropped:
          break;
        case EntryRead::Stored:
          // A repeated name replaces the bytes of the earlier entry.
          entries_[entryName] = std::move(bytes);
          break;
      }
    }

    // minizip reports a step past the last entry as an error, so none is made there.
    if (i + 1 < global.number_entry && unzGoToNextFile(archive.get()) != UNZ_OK) return false;
  }
  return true;
}

void ThemeArchive::Clear() {
  entries_.clear();
  path_.clear();
}

// The folder must end in a separator: "C:/app/" gives "C:/app/themes/mask.bransomelle_theme".
std::string ThemeArchivePath(const std::string& programFolder) {
  return programFolder + "themes/mask.bransomelle_theme";
}

}  // namespace ui
