/*
 * Fetches an embedded picture while opening the file. Open finds the video stream, opens its
 * decoder and copies one packet, undecoded, into bytes_. The getters serve that copy until the
 * next Open or destruction.
 */
#include "ffmpeg_attached_picture.h"

namespace gen {

FfmpegAttachedPicture::FfmpegAttachedPicture() = default;
FfmpegAttachedPicture::~FfmpegAttachedPicture() { Close(); }

void FfmpegAttachedPicture::Close() {
  file_.Close();
  avcodec_free_context(&codec_);
  stream_ = nullptr;
  decoder_ = nullptr;
  streamIndex_ = -1;
  done_ = false;
  bytes_.clear();
}

bool FfmpegAttachedPicture::Open(const char* path) {
  Close();
  path_ = path ? path : "";
  if (!file_.Open(path_)) return false;
  streamIndex_ = file_.FindDecodableStream(AVMEDIA_TYPE_VIDEO, &decoder_);
  if (streamIndex_ < 0) return false;
  stream_ = file_.format()->streams[streamIndex_];
  codec_ = avcodec_alloc_context3(decoder_);
  // A failure from here on leaves the members partly filled; the next Open or the destructor
  // releases them through Close.
  if (!codec_ || avcodec_parameters_to_context(codec_, stream_->codecpar) < 0) return false;
  if (avcodec_open2(codec_, decoder_, nullptr) < 0) return false;
  ReadPicturePacket();
  return true;
}

void FfmpegAttachedPicture::ReadPicturePacket() {
  if (done_) return;
  done_ = true;
  // FFmpeg hands out an attached picture as the first packet of its stream,
  // exactly as the file embeds it.
  AVPacket* packet = av_packet_alloc();
  if (!packet) return;
  if (file_.ReadPacketOf(streamIndex_, packet) == PacketRead::Packet && packet->size > 0)
    bytes_.assign(packet->data, packet->data + packet->size);
  // This also drops the packet's data reference, hence the copy above.
  av_packet_free(&packet);
}

}  // namespace gen
