/*
 * Turns a path into stored text and numbers in three steps: path parts, container tags, audio
 * stream properties. Open stops at the first failure, so a file FFmpeg rejects still has its path
 * parts filled. The stream step needs stream_ set beforehand.
 */
#include "ffmpeg_tagger.h"

#include <climits>

#include "disk_reader.h"
#include "path_parts.h"
#include "platform/sha1.h"

namespace gen {
namespace {

constexpr size_t kMinPathBytes = 3;

// The tag stored under exactly this key, ignoring letter case. A prefix
// match would take "album_artist" for "album", "tracktotal" for "track" or
// "titlesort" for "title", whichever the file happens to list first.
const char* TagValue(AVDictionary* metadata, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
  return entry && entry->value ? entry->value : nullptr;
}

std::string TagText(AVDictionary* metadata, const char* key) {
  const char* value = TagValue(metadata, key);
  return value ? value : "";
}

}  // namespace

int DigitsTagValue(const char* text) {
  if (!text) return 0;
  int64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + (*p - '0');
    // Checked after every digit, so the 64-bit value cannot overflow however long the text is:
    // "2147483648" gives 0.
    if (value > INT_MAX) return 0;
  }
  return static_cast<int>(value);
}

FfmpegTagger::FfmpegTagger() = default;
FfmpegTagger::~FfmpegTagger() = default;

bool FfmpegTagger::Open(const char* path) {
  file_.Close();
  path_ = path ? path : "";
  if (path_.size() < kMinPathBytes) return false;
  ReadPathParts();

  if (!file_.Open(path_)) return false;
  streamIndex_ = file_.FindDecodableStream(AVMEDIA_TYPE_AUDIO, &decoder_);
  if (streamIndex_ < 0) return false;
  stream_ = file_.format()->streams[streamIndex_];
  ReadTags();
  ReadStreamFacts();
  return true;
}

void FfmpegTagger::ReadPathParts() {
  name_ = FileNameOf(path_);
  extension_ = ExtensionOf(path_);
  // The leading character goes and ASCII letters are raised: ".mp3" becomes "MP3".
  type_ = extension_.empty() ? "" : extension_.substr(1);
  for (char& c : type_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Hashes the path text, not the file's contents.
  sha1_ = platform::Sha1Hex(path_);
}

void FfmpegTagger::ReadTags() {
  AVDictionary* metadata = file_.format()->metadata;
  const char* title = TagValue(metadata, "title");
  // The file name's stem stands in only when the tag is missing; a present but empty title stays
  // empty.
  title_ = title ? title : std::string(StemOf(path_));
  artist_ = TagText(metadata, "artist");
  album_ = TagText(metadata, "album");
  genre_ = TagText(metadata, "genre");
  track_ = DigitsTagValue(TagValue(metadata, "track"));
  year_ = DigitsTagValue(TagValue(metadata, "date"));
  comment_ = TagText(metadata, "comment");
}

void FfmpegTagger::ReadStreamFacts() {
  const AVCodecParameters* par = stream_->codecpar;
  sampleRate_ = par->sample_rate;
  channels_ = par->ch_layout.nb_channels;
  // Integer division drops the fraction: 215900000 microseconds become 215 seconds, and anything
  // under one second becomes 0.
  length_ = static_cast<double>(file_.DurationMicroseconds() / AV_TIME_BASE);
  int64_t size = 0;
  file_.reader()->GetSize(&size);
  fileSize_ = size;

  // The stream's own rate wins, then the container's, then an estimate from size and length:
  // 5000000 bytes over 200 s give 200.
  int64_t kbits = 0;
  if (par->bit_rate > 0)
    kbits = par->bit_rate / 1000;
  else if (file_.format()->bit_rate > 0)
    kbits = file_.format()->bit_rate / 1000;
  else if (fileSize_ > 0 && length_ > 0)
    kbits = static_cast<int64_t>(static_cast<double>(fileSize_) * 8.0 / length_ / 1000.0);
  bitRate_ = kbits > INT_MAX ? 0 : static_cast<int>(kbits);
}

}  // namespace gen
