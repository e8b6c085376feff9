#pragma once
// Integer settings that the preference pages change, held back until the
// preferences window's "OK" or "Apply" writes them ("Cancel" drops them).
// One queue per opening of the window; UI thread only.
#include <map>
#include <string>

class QWidget;

namespace prefs {

class PendingSettings {
 public:
  // file: the settings file the queue writes to (a copy is kept).
  PendingSettings(QWidget* owner, std::string section, std::string file);

  QWidget* owner() const { return owner_; }
  const std::string& section() const { return section_; }
  const std::string& file() const { return file_; }

  // Queues value for key; a later value for the same key replaces it.
  void SetInt(const std::string& key, int value);
  bool HasPending() const { return !values_.empty(); }
  // The queued value of key, or defaultValue when none is queued.
  int QueuedInt(const std::string& key, int defaultValue) const;
  // Writes every queued value in byte order of the keys as "%d" under its key
  // in the section of the file, then empties the queue.
  void Flush();
  void Discard() { values_.clear(); }

 private:
  QWidget* owner_;
  std::string section_;
  std::string file_;
  std::map<std::string, int> values_;  // std::string compares bytes as unsigned values
};

// The queue of the open preferences window; null while it is closed.
PendingSettings* ActivePendingSettings();
void SetActivePendingSettings(PendingSettings* settings);

// Queues into the active queue; does nothing while the window is closed.
void QueueSetting(const char* key, int value);

}  // namespace prefs
