/*
 * Holds changed integer settings in a map until Flush writes them to the file or they are
 * discarded. QueueSetting finds the current queue through a global pointer, so its callers need no
 * reference to the window.
 */
#include "ui/preferences/pending_settings.h"

#include <cstdio>
#include <utility>

#include "platform/ini_file.h"

namespace prefs {
namespace {
// Not owned: it must be reset to null before the queue it points to is destroyed.
PendingSettings* g_activePendingSettings = nullptr;
}

PendingSettings::PendingSettings(QWidget* owner, std::string section, std::string file)
    : owner_(owner), section_(std::move(section)), file_(std::move(file)) {}

void PendingSettings::SetInt(const std::string& key, int value) { values_[key] = value; }

int PendingSettings::QueuedInt(const std::string& key, int defaultValue) const {
  auto found = values_.find(key);
  return found == values_.end() ? defaultValue : found->second;
}

void PendingSettings::Flush() {
  for (const auto& [key, value] : values_) {
    // A 32-bit int needs at most 12 bytes here, as in "-2147483648" with its terminator.
    char text[64];
    std::snprintf(text, sizeof text, "%d", value);
    platform::IniWriteString(file_, section_.c_str(), key.c_str(), text);
  }
  values_.clear();
}

PendingSettings* ActivePendingSettings() { return g_activePendingSettings; }
void SetActivePendingSettings(PendingSettings* settings) { g_activePendingSettings = settings; }

void QueueSetting(const char* key, int value) {
  if (PendingSettings* pending = ActivePendingSettings()) pending->SetInt(key, value);
}

}  // namespace prefs
