/*
 * Reads and changes single keys in INI text, working on the whole text each time. Under one lock,
 * a call takes the text still pending in the store if there is one, else the file, and then
 * searches it or builds a new text with one line changed. A changed text either stays in the store
 * for its thread to write later or replaces the file at once. The IniFile methods at the end sit
 * on these functions and keep a write error until someone asks for it.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ini_store.h"
#include "platform/file_replacement.h"

namespace platform {
namespace {

// One lock for every settings read and write in this module, so a read never
// overlaps the replacement of the file by a writer of this process, nor the
// edit of a text pending in memory.
std::mutex& IniLock() { return IniStore::Get().Lock(); }

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}

const IniFileReadCalls& SystemReadCalls() {
  static const IniFileReadCalls calls = {
      [](const char* path, int flags) { return ::open(path, flags); },
      [](int fd, void* buffer, size_t bytes) { return ::read(fd, buffer, bytes); },
  };
  return calls;
}

// Null means the system calls. Only the pointer is kept, so a table set here must outlive its use.
// Descriptors are still closed with the real close, so a substitute open has to return a real one.
std::atomic<const IniFileReadCalls*> g_readCalls{nullptr};

const IniFileReadCalls& ReadCalls() {
  const IniFileReadCalls* calls = g_readCalls.load();
  return calls ? *calls : SystemReadCalls();
}

// A write treats kMissing as an empty text and creates the file, but stops at kFailed. A read
// gives the default for both.
enum class FileRead { kRead, kMissing, kFailed };

// A file that is not there reads as empty; one that is there but cannot be
// opened or read to its end is an error, never a shorter text.
FileRead ReadWholeFile(const std::string& path, std::string* contents, int* error = nullptr) {
  contents->clear();
  const IniFileReadCalls& calls = ReadCalls();
  int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileRead::kMissing;
    if (error) *error = errno;
    return FileRead::kFailed;
  }
  char chunk[8192];
  FileRead result = FileRead::kRead;
  for (;;) {
    ssize_t got = calls.read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = FileRead::kFailed;
      if (error) *error = errno;
    }
    if (got <= 0) break;
    contents->append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  // Drops the part read before the error, so that no caller can take it for the whole text.
  if (result == FileRead::kFailed) contents->clear();
  return result;
}

// Accepts both line endings: "a\r\nb\n" gives "a" and "b", with no empty line after the last
// newline. Empty lines in between are kept, since WithKeySet builds the file again from this list.
std::vector<std::string> SplitLines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// "[name]" (blanks around allowed) gives the name.
bool ParseSectionLine(const std::string& line, std::string* name) {
  std::string trimmed = Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  size_t close = trimmed.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(trimmed.substr(1, close - 1));
  return true;
}

// Splits at the first '=', so "a = b=c" gives key "a" and value "b=c". A null value asks for the
// key alone. A line with nothing before the '=' is not a key line.
bool ParseKeyLine(const std::string& line, std::string* key, std::string* value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(line.substr(0, eq));
  if (value) *value = Trim(line.substr(eq + 1));
  return !key->empty();
}

// The first match wins, and a later section of the same name is searched too. Lines that do not
// match also overwrite *value, so it means something only when the result is true.
bool FindValue(const std::string& contents, const char* section, const char* key, std::string* value) {
  bool inSection = false;
  for (const std::string& line : SplitLines(contents)) {
    std::string name;
    if (ParseSectionLine(line, &name)) {
      inSection = EqualsIgnoringAsciiCase(name, section);
      continue;
    }
    std::string lineKey;
    if (inSection && ParseKeyLine(line, &lineKey, value) && EqualsIgnoringAsciiCase(lineKey, key))
      return true;
  }
  return false;
}

// The text with the key's line set: replaced where the key is, else added
// after the section's last line, else in a new section at the end. Other
// lines stay as they are.
std::string WithKeySet(const std::string& contents, const char* section, const char* key,
                       const std::string& text) {
  std::vector<std::string> lines = SplitLines(contents);
  const std::string newLine = std::string(key) + "=" + text;
  bool inSection = false, sectionFound = false, written = false;
  size_t insertAt = lines.size();  // after the last line of our section
  for (size_t i = 0; i < lines.size() && !written; ++i) {
    std::string name, lineKey;
    if (ParseSectionLine(lines[i], &name)) {
      // The search ends at the next header, even one that repeats our name. A key added here comes
      // before any in that later section, so FindValue meets the new line first.
      if (inSection) break;
      inSection = EqualsIgnoringAsciiCase(name, section);
      if (inSection) {
        sectionFound = true;
        insertAt = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    if (ParseKeyLine(lines[i], &lineKey, nullptr) && EqualsIgnoringAsciiCase(lineKey, key)) {
      lines[i] = newLine;
      written = true;
    } else if (!Trim(lines[i]).empty()) {
      // Blank lines do not move the place, so a new key joins the section's text and not the gap
      // below it. For "[a]", "x=1", "", "[b]" it ends at 2, right after "x=1".
      insertAt = i + 1;
    }
  }
  if (!written) {
    if (sectionFound) {
      lines.insert(lines.begin() + static_cast<long>(insertAt), newLine);
    } else {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(newLine);
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace

// The default stands in for a missing key, a null argument and an unreadable file alike. A key
// that is there with nothing after the '=' gives an empty string, not the default.
std::string IniReadString(const std::string& path, const char* section, const char* key,
                          const char* defaultValue) {
  std::string fallback = defaultValue ? defaultValue : "";
  if (!section || !key) return fallback;
  std::string contents, value;
  std::lock_guard<std::mutex> guard(IniLock());
  // The pointer leads into the store's own map, so it may be used only while the lock is held.
  if (const std::string* pending = IniStore::Get().PendingText(path))
    return FindValue(*pending, section, key, &value) ? value : fallback;
  if (ReadWholeFile(path, &contents) != FileRead::kRead) return fallback;
  return FindValue(contents, section, key, &value) ? value : fallback;
}

// Reads an optional sign and the digits up to the first other character: "12ms" gives 12 and "abc"
// gives 0. Only a missing or empty value gives the default.
int IniReadInt(const std::string& path, const char* section, const char* key, int defaultValue) {
  std::string value = IniReadString(path, section, key, "");
  if (value.empty()) return defaultValue;
  size_t i = 0;
  bool negative = false;
  if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
  long long magnitude = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (value[i] - '0');
    // Held at 2147483648, one above INT_MAX, so that long digit strings cannot overflow and
    // INT_MIN can still be reached. With a minus sign it is INT_MIN exactly; without one it is cut
    // to INT_MAX below.
    if (magnitude > static_cast<long long>(INT_MAX) + 1) magnitude = static_cast<long long>(INT_MAX) + 1;
  }
  long long result = negative ? -magnitude : magnitude;
  if (result > INT_MAX) result = INT_MAX;
  if (result < INT_MIN) result = INT_MIN;
  return static_cast<int>(result);
}

bool IniWriteString(const std::string& path, const char* section, const char* key, const char* value,
                    int* errorNumber) {
  int unused = 0;
  int& error = errorNumber ? *errorNumber : unused;
  if (!section || !key || !*key) {
    error = EINVAL;
    return false;
  }
  std::string text = value ? value : "";
  IniStore& store = IniStore::Get();
  std::lock_guard<std::mutex> guard(IniLock());
  std::string contents;
  if (const std::string* pending = store.PendingText(path)) {
    contents = *pending;
  } else if (ReadWholeFile(path, &contents, &error) == FileRead::kFailed) {
    // Writing over a file that could not be read would lose every other key.
    return false;
  }
  std::string out = WithKeySet(contents, section, key, text);
  // With write-behind on, true means only that the text was accepted. A disk error comes later,
  // through IniFile::TakeWriteFailure.
  if (store.WriteBehind()) {
    store.SetPendingText(path, std::move(out));
    return true;
  }
  store.CountReplacement();
  FileReplacement replacement(path);
  if (replacement.Write(out.data(), out.size()) && replacement.Commit()) return true;
  error = replacement.ErrorNumber() ? replacement.ErrorNumber() : EIO;
  return false;
}

void SetIniFileReadCalls(const IniFileReadCalls* calls) { g_readCalls.store(calls); }

void SetIniWriteBehind(bool on) { IniStore::Get().SetWriteBehind(on); }
// Waits until the store's thread has tried every pending text. Failures are not returned here but
// kept in the store for each path.
void FlushIniFiles() { IniStore::Get().FlushAll(); }
uint64_t IniFileReplacementCount() { return IniStore::Get().ReplacementCount(); }

}  // namespace platform

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
  int error = 0;
  if (platform::IniWriteString(path_, section, key, value, &error)) return true;
  int none = 0;
  // Stores the error only if none is waiting, so the first failure is the one reported.
  writeFailure_.compare_exchange_strong(none, error ? error : EIO);
  return false;
}

int IniFile::TakeWriteFailure() {
  const int failed = writeFailure_.exchange(0);
  // Taken even when failed is already set, so that one call clears both records and an old disk
  // error does not turn up at the next.
  const int failedOnDisk = platform::IniStore::Get().TakeFailure(path_);
  return failed ? failed : failedOnDisk;
}

bool IniFile::WriteIniInt(const char* key, int value, const char* section) {
  char text[64];
  std::snprintf(text, sizeof text, "%d", value);
  return WriteString(section, key, text);
}

const char* IniFile::ReadAudioSystemName() {
  scratch_ = platform::IniReadString(path_, "preferences", "audio_system_name", "WaveOut");
  if (scratch_.size() > 2047) scratch_.resize(2047);
  // The pointer belongs to scratch_ and is good only until that string changes, as it does at the
  // next call.
  return scratch_.c_str();
}
