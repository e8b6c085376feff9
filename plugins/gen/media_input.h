#pragma once
// FFmpeg's demuxer reading through a ReadStream by custom I/O.
#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "read_stream.h"

namespace gen {

struct MediaInput {
  bool opened = false;  // avformat_open_input was called: close rather than free
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
};

constexpr int kMediaIoBufferBytes = 32768;

// A demuxer context reading through stream, not yet opened; null when FFmpeg
// cannot allocate it.
MediaInput* InitMediaInput(ReadStream* stream);
void DestroyMediaInput(MediaInput* input);

// The custom I/O callbacks; opaque is the ReadStream.
int ReadPacketCallback(void* opaque, uint8_t* buffer, int size);
int64_t SeekCallback(void* opaque, int64_t offset, int whence);

// A damaged file or a vanished device can fail at the same place forever;
// after this many failed reads in a row a reader treats the file as ended.
constexpr int kMaxConsecutiveReadFailures = 32;

enum class PacketRead { Packet, End };

// One media file opened for demuxing: the disk reader, the demuxer over it
// and the stream information. Sources, taggers and pictures each own one.
class MediaFile {
 public:
  MediaFile();
  ~MediaFile();
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;

  // Opens the file and reads its stream information (at most 60 s of it);
  // false when the file cannot be read or is no container FFmpeg knows.
  bool Open(const std::string& path);
  // The same over any byte source (the file's reader takes this place).
  bool Open(std::unique_ptr<ReadStream> stream);
  void Close();

  AVFormatContext* format() const { return input_ ? input_->format : nullptr; }
  ReadStream* reader() const { return reader_.get(); }

  // The index of the first stream, in index order, of the given type for
  // whose codec FFmpeg has a decoder, with that decoder; -1 when none.
  int FindDecodableStream(AVMediaType type, const AVCodec** decoder) const;

  // Reads packets until one of stream streamIndex with data arrives (End at
  // the end of the file or after too many failed reads in a row). Packets of
  // other streams are dropped. On Packet the caller unrefs the packet.
  PacketRead ReadPacketOf(int streamIndex, AVPacket* packet);

  // The container's duration in microseconds; 0 when it is not known.
  int64_t DurationMicroseconds() const;

 private:
  std::unique_ptr<ReadStream> reader_;
  MediaInput* input_ = nullptr;
};

}  // namespace gen
