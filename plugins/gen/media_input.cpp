#include "media_input.h"

#include <cerrno>
#include <cstdio>

#include "disk_reader.h"

namespace gen {

// The demuxer's analysis is bounded so that probing a long file stays quick.
constexpr int64_t kMaxAnalyzeMicroseconds = 60000000;

MediaInput* InitMediaInput(ReadStream* stream) {
  auto* input = new MediaInput;
  input->format = avformat_alloc_context();
  auto* buffer = static_cast<unsigned char*>(av_malloc(kMediaIoBufferBytes));
  if (buffer)
    input->io =
        avio_alloc_context(buffer, kMediaIoBufferBytes, 0, stream, ReadPacketCallback, nullptr, SeekCallback);
  if (!input->format || !input->io) {
    if (!input->io) av_free(buffer);
    DestroyMediaInput(input);
    return nullptr;
  }
  input->io->seekable = stream->IsStream() ? 0 : AVIO_SEEKABLE_NORMAL;
  input->io->write_flag = 0;
  // Side data is always kept by this FFmpeg; its old flag no longer exists.
  input->format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FAST_SEEK;
  input->format->error_recognition |= AV_EF_EXPLODE;
  input->format->pb = input->io;
  return input;
}

void DestroyMediaInput(MediaInput* input) {
  if (!input) return;
  if (input->opened)
    avformat_close_input(&input->format);
  else
    avformat_free_context(input->format);
  if (input->io) {
    // FFmpeg may have replaced the buffer it was given; free the current one.
    av_freep(&input->io->buffer);
    avio_context_free(&input->io);
  }
  delete input;
}

int ReadPacketCallback(void* opaque, uint8_t* buffer, int size) {
  int got = static_cast<ReadStream*>(opaque)->Read(buffer, size);
  if (got < 0) return AVERROR(EIO);
  // FFmpeg takes a custom reader's 0 for the end only with a warning.
  if (got == 0) return AVERROR_EOF;
  return got;
}

int64_t SeekCallback(void* opaque, int64_t offset, int whence) {
  auto* stream = static_cast<ReadStream*>(opaque);
  int64_t result = AVERROR(EIO);
  int64_t value = 0;
  switch (whence) {
    case SEEK_SET:
      if (stream->SetPosition(offset) && stream->GetPosition(&value)) result = value;
      break;
    case SEEK_CUR:
      if (stream->GetPosition(&value) && stream->SetPosition(value + offset) && stream->GetPosition(&value))
        result = value;
      break;
    case SEEK_END:
      if (stream->GetSize(&value) && stream->SetPosition(value + offset) && stream->GetPosition(&value))
        result = value;
      break;
    case AVSEEK_SIZE:
      stream->GetSize(&value);
      result = value;
      break;
    default:
      break;
  }
  return result < 0 ? AVERROR(EIO) : result;
}

MediaFile::MediaFile() = default;
MediaFile::~MediaFile() { Close(); }

void MediaFile::Close() {
  // The demuxer goes first: closing it may still reach the reader.
  DestroyMediaInput(input_);
  input_ = nullptr;
  reader_.reset();
}

bool MediaFile::Open(const std::string& path) { return Open(std::make_unique<DiskReader>(path)); }

bool MediaFile::Open(std::unique_ptr<ReadStream> stream) {
  Close();
  reader_ = std::move(stream);
  input_ = InitMediaInput(reader_.get());
  if (!input_) return false;
  input_->format->max_analyze_duration = kMaxAnalyzeMicroseconds;
  input_->opened = true;
  if (avformat_open_input(&input_->format, nullptr, nullptr, nullptr) < 0) return false;
  return avformat_find_stream_info(input_->format, nullptr) >= 0;
}

int MediaFile::FindDecodableStream(AVMediaType type, const AVCodec** decoder) const {
  AVFormatContext* fmt = format();
  if (!fmt) return -1;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVCodecParameters* par = fmt->streams[i]->codecpar;
    if (par->codec_type != type) continue;
    if (const AVCodec* found = avcodec_find_decoder(par->codec_id)) {
      *decoder = found;
      return static_cast<int>(i);
    }
  }
  return -1;
}

PacketRead MediaFile::ReadPacketOf(int streamIndex, AVPacket* packet) {
  AVFormatContext* fmt = format();
  if (!fmt) return PacketRead::End;
  int failures = 0;
  for (;;) {
    int rc = av_read_frame(fmt, packet);
    if (rc == AVERROR_EOF) return PacketRead::End;
    if (rc < 0) {
      av_packet_unref(packet);
      if (++failures >= kMaxConsecutiveReadFailures) return PacketRead::End;
      continue;
    }
    failures = 0;
    if (packet->stream_index == streamIndex && (packet->data || packet->size > 0)) return PacketRead::Packet;
    av_packet_unref(packet);
  }
}

int64_t MediaFile::DurationMicroseconds() const {
  AVFormatContext* fmt = format();
  // FFmpeg marks an unknown duration with its "no value" timestamp, a huge
  // negative number that must not become a length.
  if (!fmt || fmt->duration == AV_NOPTS_VALUE || fmt->duration < 0) return 0;
  return fmt->duration;
}

}  // namespace gen
