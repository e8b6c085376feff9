#pragma once
// The theme archive: a zip file of skin images beside the program, read whole
// into memory by entry name. Outside input: names are bounded and terminated,
// entries that do not read back exactly as the archive describes them are
// dropped, and a missing or broken archive simply leaves no images.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ui {

// A holder of named files.
class ThemeSource {
 public:
  using Entries = std::map<std::string, std::vector<unsigned char>>;  // byte-wise ordered, unique

  virtual ~ThemeSource() {}
  virtual bool Load(const std::string& path) = 0;
  virtual void Clear() = 0;
  virtual const std::string& GetPath() const = 0;
  virtual bool IsLoaded() const = 0;

  // The bytes stored under exactly this name (case-sensitive), or null.
  const std::vector<unsigned char>* Find(const std::string& name) const;
  const Entries& entries() const { return entries_; }

 protected:
  Entries entries_;
};

class ThemeArchive : public ThemeSource {
 public:
  // Stored names are read into a buffer of this size; longer ones are cut.
  static constexpr size_t kNameBufferBytes = 2048;
  // An entry claiming more than this is not skin artwork and is dropped
  // rather than allocated.
  static constexpr uint64_t kMaxEntryBytes = 64ull << 20;

  // Replaces the path and reads every entry. False when the archive cannot
  // be opened or an entry's information, opening or reading fails; entries
  // read before the failure stay (the caller clears them). Folder entries
  // (name ending in a backslash) and unnamed entries are skipped; an entry
  // that reads short, fails its checksum or is too large is dropped and the
  // rest of the archive is still read.
  bool Load(const std::string& path) override;
  void Clear() override;
  const std::string& GetPath() const override { return path_; }
  bool IsLoaded() const override { return !path_.empty() && !entries_.empty(); }

 private:
  std::string path_;
};

// The program folder followed by "themes/mask.bransomelle_theme".
std::string ThemeArchivePath(const std::string& programFolder);

}  // namespace ui
