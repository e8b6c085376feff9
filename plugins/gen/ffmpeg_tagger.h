#pragma once
// The "tagger" object: reads, once at open, the path's parts and SHA-1 text,
// the container's tags and the facts of the first decodable audio stream;
// the getters only return what was read. Each object is used by one thread.
#include <cstdint>
#include <string>

#include "media_input.h"
#include "pluginhost/file_tagger.h"

namespace gen {

class FfmpegTagger final : public FileTagger {
 public:
  FfmpegTagger();
  ~FfmpegTagger() override;

  // False for a path shorter than 3 bytes (without touching the disk), a
  // file FFmpeg cannot open, or one without a decodable audio stream.
  bool Open(const char* path);

  const char* GetType() override { return type_.c_str(); }
  const char* GetTitle() override { return title_.c_str(); }
  const char* GetArtist() override { return artist_.c_str(); }
  const char* GetAlbum() override { return album_.c_str(); }
  const char* GetGenre() override { return genre_.c_str(); }
  int GetTrack() override { return track_; }
  int GetYear() override { return year_; }
  const char* GetComment() override { return comment_.c_str(); }
  int GetBitrate() override { return bitRate_; }
  double GetSampleRate() override { return sampleRate_; }
  int GetNumChannels() override { return channels_; }
  double GetLength() override { return length_; }
  int64_t GetFileSize() override { return fileSize_; }
  const char* GetFileName() override { return name_.c_str(); }
  const char* GetFilePath() override { return path_.c_str(); }
  const char* GetFileExtension() override { return extension_.c_str(); }
  const char* GetSha1() override { return sha1_.c_str(); }

 private:
  void ReadPathParts();
  void ReadTags();
  void ReadStreamFacts();

  MediaFile file_;
  int streamIndex_ = -1;
  AVStream* stream_ = nullptr;
  const AVCodec* decoder_ = nullptr;
  std::string path_, name_, extension_, type_, sha1_;
  std::string title_, artist_, album_, genre_, comment_;
  int track_ = 0;
  int year_ = 0;
  int bitRate_ = 0;
  double sampleRate_ = 0.0;
  int channels_ = 0;
  double length_ = 0.0;
  int64_t fileSize_ = 0;
};

// The value of a numeric tag: only a text of ASCII digits that fits an int32
// counts; anything else (empty, "3/12", "1999-05-01", too many digits) is 0.
int DigitsTagValue(const char* text);

}  // namespace gen
