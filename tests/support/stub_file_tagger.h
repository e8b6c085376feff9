#pragma once
// A tagger that knows only its type and title; everything else is empty or 0.
// Header-only, so fixture plug-ins can use it too.
#include "pluginhost/file_tagger.h"

namespace testsupport {

class StubFileTagger : public FileTagger {
 public:
  StubFileTagger(const char* type, const char* title) : type_(type), title_(title) {}
  const char* GetType() override { return type_; }
  const char* GetTitle() override { return title_; }
  const char* GetArtist() override { return ""; }
  const char* GetAlbum() override { return ""; }
  const char* GetGenre() override { return ""; }
  int GetTrack() override { return 0; }
  int GetYear() override { return 0; }
  const char* GetComment() override { return ""; }
  int GetBitrate() override { return 0; }
  double GetSampleRate() override { return 0; }
  int GetNumChannels() override { return 0; }
  double GetLength() override { return 0; }
  int64_t GetFileSize() override { return 0; }
  const char* GetFileName() override { return ""; }
  const char* GetFilePath() override { return ""; }
  const char* GetFileExtension() override { return ""; }
  const char* GetSha1() override { return ""; }

 private:
  const char* type_;
  const char* title_;
};

}  // namespace testsupport
