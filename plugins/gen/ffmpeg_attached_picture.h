#pragma once
// The "apic" object: the encoded bytes of the picture embedded in an MP3 or
// FLAC file (the first packet of its first decodable video stream), kept as
// the file holds them. Used on the host's artwork search thread.
#include <string>
#include <vector>

#include "media_input.h"
#include "pluginhost/attached_picture.h"

namespace gen {

class FfmpegAttachedPicture final : public AttachedPicture {
 public:
  FfmpegAttachedPicture();
  ~FfmpegAttachedPicture() override;

  // False when FFmpeg cannot open the file, it has no video stream with a
  // decoder, or that decoder does not open. A stream whose packet never
  // arrives leaves an object with 0 bytes.
  bool Open(const char* path);

  int GetDataSize() override { return static_cast<int>(bytes_.size()); }
  const void* GetData() override { return bytes_.empty() ? nullptr : bytes_.data(); }

 private:
  void Close();
  void ReadPicturePacket();

  MediaFile file_;
  int streamIndex_ = -1;
  AVStream* stream_ = nullptr;
  const AVCodec* decoder_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  bool done_ = false;
  std::vector<unsigned char> bytes_;
  std::string path_;
};

}  // namespace gen
