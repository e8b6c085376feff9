#pragma once
// Settings files in the private-profile format: "[section]" lines and
// "key=value" lines. Sections and keys match without regard to ASCII case,
// values are trimmed of surrounding blanks, a missing file or key gives the
// default. Every read parses the text again, so a value written by one part
// of the program is seen at the next read everywhere. Every replacement of a
// file is atomic (temporary file in the same folder, sync, rename), so a
// reader never sees half a file and a crash never leaves a torn one. A file
// that exists but cannot be opened or read to its end reads as missing
// (every key its default) and is never written over.
//
// Each module that links this code has a store of its own: the program, and
// the output plug-in, whose symbols are hidden from the program's. Within a
// module one lock covers every read and write, and reads see that module's
// pending writes; another module sees them only once they are on disk. The
// two write different files (bransomelle.ini, bransomelle_wave.ini), and no
// plug-in reads the program's: one that read through the IniFile the host
// hands out ("GetIniFile") would run its own copy of this code and miss the
// program's pending writes.
//
// With write-behind on (switched on by the program for its settings, and by
// the output plug-in's page for the plug-in's), a write edits the text
// in memory and a thread of the settings' own replaces the file about 200 ms
// later, so a burst of writes becomes one replacement and no writer waits
// for the disk's syncs; reads see the pending text. A text the disk refuses
// stays pending and is tried again with the next write of the file and at
// the quit's flush. Off (the default), each write replaces the file before
// it returns.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Free functions on a path, for code that has no IniFile at hand.
std::string IniReadString(const std::string& path, const char* section, const char* key,
                          const char* defaultValue);
// Integers are read like the Windows call: optional sign, then the leading
// digits (saturated to int); an empty or missing value gives the default, a
// value without leading digits gives 0.
int IniReadInt(const std::string& path, const char* section, const char* key, int defaultValue);
// Writes the key's text, creating the file, section or key as needed; other
// lines are kept as they are. False, with the file left as it was, when the
// file exists but cannot be read whole, or cannot be replaced, and then the
// errno of the failure in *errorNumber when given. The replaced file keeps
// its mode.
bool IniWriteString(const std::string& path, const char* section, const char* key, const char* value,
                    int* errorNumber = nullptr);

// The calls the settings code reads files with, so that tests can make a
// file fail to open or fail part-way. Null restores the system's. The calls
// report failures through errno, as the system's do.
struct IniFileReadCalls {
  int (*open)(const char* path, int flags);
  ssize_t (*read)(int fd, void* buffer, size_t bytes);
};
void SetIniFileReadCalls(const IniFileReadCalls* calls);

// On: writes are gathered and replaced by a thread of their own. Off: every
// pending text is replaced first (waiting for the disk), then writes replace
// the file at once again. This module's store only. Call off before the
// process ends; a plug-in's store does it as the plug-in is unloaded.
void SetIniWriteBehind(bool on);
// Replaces every pending text now, those whose replacement failed before
// included, and waits until the files hold it: once at quit. A failure is
// told by TakeWriteFailure of an IniFile on that path.
void FlushIniFiles();
// The replacements of settings files this process has made.
uint64_t IniFileReplacementCount();

}  // namespace platform

// The settings object: one for bransomelle.ini, made by main(); the output
// plug-in uses the same type, through its own copy and store, for its own
// file.
class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  int ReadInt(const char* section, const char* key, int defaultValue) const {
    return platform::IniReadInt(path_, section, key, defaultValue);
  }
  std::string ReadString(const char* section, const char* key, const char* defaultValue) const {
    return platform::IniReadString(path_, section, key, defaultValue);
  }
  bool WriteString(const char* section, const char* key, const char* value);
  // Formats value as "%d" and writes it as the key's text.
  bool WriteIniInt(const char* key, int value, const char* section);
  // The errno of the first write through this object that failed since the
  // last call, 0 when none did, or else of a gathered replacement of this
  // path that failed and that no later one has made good; forgets it. Any
  // thread.
  int TakeWriteFailure();

  // "audio_system_name" of "preferences", default "WaveOut", at most 2047
  // characters. The text lives in this object's scratch buffer until the next
  // call; UI thread only.
  const char* ReadAudioSystemName();

 private:
  std::string path_;
  std::string scratch_;
  std::atomic<int> writeFailure_{0};
};
