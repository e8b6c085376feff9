/*
 * Turns one tagger's values into display texts in a fixed order, with missing texts and zero track
 * or year numbers shown as empty.
 */
#include "ui/windows/property_rows.h"

#include <climits>
#include <cstdio>

#include "pluginhost/file_tagger.h"

namespace ui::windows {

namespace {

// Building a std::string from a null pointer is undefined, so null becomes "".
std::string Text(const char* text) { return text ? text : ""; }

// The value's type must match the conversion in the format, since snprintf cannot check it;
// results beyond 127 characters are cut.
std::string Format(const char* format, auto value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string NumberOrEmpty(int value) { return value == 0 ? std::string() : Format("%d", value); }

}  // namespace

std::string FormatLength(double seconds) {
  int whole = 0;
  // Converting a double too large for int is undefined, hence the clamp; NaN fails the first test
  // and stays 0. Fractions are dropped and hours are not split off: 125.9 gives "2:05" and 3600
  // gives "60:00".
  if (seconds > 0) whole = seconds < static_cast<double>(INT_MAX) ? static_cast<int>(seconds) : INT_MAX;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%01d:%02d", whole / 60, whole % 60);
  return buffer;
}

std::vector<PropertyRow> PropertyRows(FileTagger& tagger) {
  const std::string metadata = "## METADATA ##";
  const std::string general = "## GENERAL ##";
  const double megabytes = static_cast<double>(tagger.GetFileSize()) / 1024.0 / 1024.0;
  return {
      {"Filename", Text(tagger.GetFileName())},
      {metadata, metadata},
      {"Title", Text(tagger.GetTitle())},
      {"Artist", Text(tagger.GetArtist())},
      {"Album", Text(tagger.GetAlbum())},
      {"Genre", Text(tagger.GetGenre())},
      {"Track #", NumberOrEmpty(tagger.GetTrack())},
      {"Year", NumberOrEmpty(tagger.GetYear())},
      {"Comment", Text(tagger.GetComment())},
      {general, general},
      {"Bitrate", Format("%d kbit/s", tagger.GetBitrate())},
      {"Samplerate", Format("%.0f Hz", tagger.GetSampleRate())},
      {"Channels", Format("%d", tagger.GetNumChannels())},
      {"Length", FormatLength(tagger.GetLength())},
      {"File size", Format("%.2f MB", megabytes)},
      {"File path", Text(tagger.GetFilePath())},
  };
}

}  // namespace ui::windows
