/*
 * Synthesises a sine or chirp, encodes it with FFmpeg and muxes it in memory before anything
 * reaches the disk. WriteMediaFile sets up an Encoder, whose destructor releases what was
 * allocated on each way out, then writes header, picture, audio and trailer in that order.
 * EncodeSignal fills frames from Pcm16Value, which tests can call for the expected samples, and
 * WritePackets passes what the encoder has ready to the muxer. MakeJpeg stands apart and produces
 * picture bytes that a spec can embed.
 */
#include "support/media_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace testsupport {
namespace {

// The muxers write into memory; the bytes go to the file at the end. Without
// a seek callback the muxer cannot go back to complete its header, which is
// how a FLAC of unknown length comes about.
struct MemoryOutput {
  std::string bytes;
  int64_t position = 0;
};

// Writes at position, not at the end, since the muxer may have sought back: 8 bytes at position 4
// of 100 replace bytes 4 to 11 and leave the length at 100. Past the end the string grows, with
// any gap filled with zeros.
int WriteToMemory(void* opaque, uint8_t* data, int size) {
  auto* out = static_cast<MemoryOutput*>(opaque);
  size_t end = static_cast<size_t>(out->position) + static_cast<size_t>(size);
  if (out->bytes.size() < end) out->bytes.resize(end);
  std::memcpy(out->bytes.data() + out->position, data, static_cast<size_t>(size));
  out->position = static_cast<int64_t>(end);
  return size;
}

int64_t SeekInMemory(void* opaque, int64_t offset, int whence) {
  auto* out = static_cast<MemoryOutput*>(opaque);
  if (whence == AVSEEK_SIZE) return static_cast<int64_t>(out->bytes.size());
  int64_t base = 0;
  if (whence == SEEK_CUR)
    base = out->position;
  else if (whence == SEEK_END)
    base = static_cast<int64_t>(out->bytes.size());
  else if (whence != SEEK_SET)
    return -1;
  if (base + offset < 0) return -1;
  out->position = base + offset;
  return out->position;
}

std::string AvError(const char* step, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof(text));
  return std::string(step) + ": " + text;
}

// Owns everything one encoding run allocates.
struct Encoder {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  MemoryOutput output;

  ~Encoder() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // The context goes before the I/O it writes through. The buffer is freed through io->buffer,
    // as FFmpeg may have replaced the one it was given, and avio_context_free leaves it to the
    // caller.
    if (format) avformat_free_context(format);
    if (io) av_free(io->buffer);
    avio_context_free(&io);
  }
};

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Drains the encoder. EAGAIN (it wants another frame) and EOF (drained after the null frame) are
// both a normal end and give 0; other errors are returned.
int WritePackets(Encoder& enc, AVStream* stream) {
  for (;;) {
    int rc = avcodec_receive_packet(enc.codec, enc.packet);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
    if (rc < 0) return rc;
    // avformat_write_header may change the stream's time base, so timestamps are converted from
    // the encoder's.
    av_packet_rescale_ts(enc.packet, enc.codec->time_base, stream->time_base);
    enc.packet->stream_index = stream->index;
    rc = av_write_frame(enc.format, enc.packet);
    // av_write_frame does not take over the packet's reference, so it is dropped here, before the
    // error check, on failure as well.
    av_packet_unref(enc.packet);
    if (rc < 0) return rc;
  }
}

AVCodecContext* OpenAudioEncoder(const MediaSpec& spec, const AVFormatContext* format, std::string* error) {
  const char* name = spec.codec == MediaCodec::Flac ? "flac" : "libmp3lame";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    Fail(error, std::string("no encoder ") + name);
    return nullptr;
  }
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = spec.sampleRate;
  av_channel_layout_default(&ctx->ch_layout, spec.channels);
  ctx->sample_fmt = spec.codec == MediaCodec::Flac ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S16P;
  ctx->time_base = AVRational{1, spec.sampleRate};
  if (spec.codec == MediaCodec::Mp3) {
    // Quality 0 is a valid VBR setting, hence >= 0. FFmpeg takes it in lambda units: FF_QP2LAMBDA
    // is 118, so quality 2 becomes 236.
    if (spec.vbrQuality >= 0) {
      ctx->flags |= AV_CODEC_FLAG_QSCALE;
      ctx->global_quality = FF_QP2LAMBDA * spec.vbrQuality;
    } else {
      ctx->bit_rate = spec.mp3BitRate;
    }
  }
  if (format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(ctx, codec, nullptr);
  if (rc < 0) {
    Fail(error, AvError("avcodec_open2", rc));
    avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

bool AddPictureStream(const MediaSpec& spec, AVFormatContext* format) {
  AVStream* picture = avformat_new_stream(format, nullptr);
  if (!picture) return false;
  picture->disposition = AV_DISPOSITION_ATTACHED_PIC;
  picture->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  picture->codecpar->codec_id = AV_CODEC_ID_MJPEG;
  picture->codecpar->width = 32;
  picture->codecpar->height = 32;
  picture->time_base = AVRational{1, 90000};
  return true;
}

int WritePicture(const MediaSpec& spec, Encoder& enc, int streamIndex) {
  AVPacket* pic = av_packet_alloc();
  int rc = av_new_packet(pic, static_cast<int>(spec.jpeg.size()));
  if (rc >= 0) {
    std::memcpy(pic->data, spec.jpeg.data(), spec.jpeg.size());
    pic->stream_index = streamIndex;
    pic->flags |= AV_PKT_FLAG_KEY;
    pic->pts = pic->dts = 0;
    rc = av_write_frame(enc.format, pic);
  }
  av_packet_free(&pic);
  return rc;
}

int EncodeSignal(const MediaSpec& spec, Encoder& enc, AVStream* stream) {
  const int64_t total = FrameCount(spec);
  // A frame_size of 0 means that any length will do. MP3 at 44100 Hz takes 1152 samples, so one
  // second makes 38 full frames and a last one of 324.
  const int chunk = enc.codec->frame_size > 0 ? enc.codec->frame_size : 4096;
  for (int64_t start = 0; start < total; start += chunk) {
    int frames = static_cast<int>(std::min<int64_t>(chunk, total - start));
    // Unref clears the fields as well as the buffer, so they are set anew in each pass; a new
    // buffer also leaves alone data the encoder may still refer to.
    av_frame_unref(enc.frame);
    enc.frame->nb_samples = frames;
    enc.frame->format = enc.codec->sample_fmt;
    enc.frame->sample_rate = spec.sampleRate;
    av_channel_layout_copy(&enc.frame->ch_layout, &enc.codec->ch_layout);
    int rc = av_frame_get_buffer(enc.frame, 0);
    if (rc < 0) return rc;
    const bool planar = av_sample_fmt_is_planar(enc.codec->sample_fmt);
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < spec.channels; ++c) {
        // Pcm16Value is a whole number over 32768 and at most 32767 / 32768, so this gives back
        // that number exactly and it fits int16_t.
        auto value = static_cast<int16_t>(std::lrint(Pcm16Value(spec, start + i, c) * 32768.0));
        if (planar)
          reinterpret_cast<int16_t*>(enc.frame->extended_data[c])[i] = value;
        else
          reinterpret_cast<int16_t*>(enc.frame->data[0])[i * spec.channels + c] = value;
      }
    }
    enc.frame->pts = start;
    rc = avcodec_send_frame(enc.codec, enc.frame);
    if (rc < 0) return rc;
    rc = WritePackets(enc, stream);
    if (rc < 0) return rc;
  }
  // A null frame tells the encoder that the signal is over and makes it hand out the packets it
  // still holds.
  int rc = avcodec_send_frame(enc.codec, nullptr);
  if (rc < 0) return rc;
  return WritePackets(enc, stream);
}

}  // namespace

double SignalValue(const MediaSpec& spec, int64_t frame, int channel) {
  double frequency =
      spec.frequenciesHz.empty() ? 0.0 : spec.frequenciesHz[channel % spec.frequenciesHz.size()];
  double amplitude = spec.amplitudes.empty() ? 0.0 : spec.amplitudes[channel % spec.amplitudes.size()];
  const double seconds = static_cast<double>(frame) / spec.sampleRate;
  // The phase is the integral of the rising frequency: pi * c * t * t adds c * t Hz at time t, so
  // 440 Hz with a rise of 100 is at 640 Hz after 2 seconds.
  const double chirpPhase = M_PI * spec.chirpHzPerSecond * seconds * seconds;
  return amplitude *
         std::sin(2.0 * M_PI * frequency * static_cast<double>(frame) / spec.sampleRate + chirpPhase);
}

double Pcm16Value(const MediaSpec& spec, int64_t frame, int channel) {
  // Scaled by 32767 but divided by 32768, so full scale 1.0 gives 32767 / 32768; amplitudes above
  // 1 are clipped.
  double scaled = std::lrint(SignalValue(spec, frame, channel) * 32767.0);
  return std::clamp(scaled, -32768.0, 32767.0) / 32768.0;
}

// Rounded, so that a product just below a whole number does not lose a frame.
int64_t FrameCount(const MediaSpec& spec) { return std::llround(spec.seconds * spec.sampleRate); }

bool WriteMediaFile(const std::string& path, const MediaSpec& spec, std::string* error) {
  Encoder enc;
  const char* muxer = spec.codec == MediaCodec::Flac ? "flac" : "mp3";
  int rc = avformat_alloc_output_context2(&enc.format, nullptr, muxer, nullptr);
  if (rc < 0) return Fail(error, AvError("avformat_alloc_output_context2", rc));

  const int ioBytes = 65536;
  auto* ioBuffer = static_cast<unsigned char*>(av_malloc(ioBytes));
  const bool seekable = !(spec.codec == MediaCodec::Flac && spec.unknownLength);
  enc.io = avio_alloc_context(ioBuffer, ioBytes, 1, &enc.output, nullptr, WriteToMemory,
                              seekable ? SeekInMemory : nullptr);
  enc.format->pb = enc.io;
  enc.format->flags |= AVFMT_FLAG_CUSTOM_IO;

  for (const auto& [key, value] : spec.tags)
    av_dict_set(&enc.format->metadata, key.c_str(), value.c_str(), 0);

  enc.codec = OpenAudioEncoder(spec, enc.format, error);
  if (!enc.codec) return false;
  AVStream* audio = avformat_new_stream(enc.format, nullptr);
  avcodec_parameters_from_context(audio->codecpar, enc.codec);
  audio->time_base = enc.codec->time_base;
  if (!spec.jpeg.empty() && !AddPictureStream(spec, enc.format)) return Fail(error, "picture stream");

  AVDictionary* options = nullptr;
  if (spec.codec == MediaCodec::Mp3 && !spec.mp3Headers) {
    av_dict_set(&options, "id3v2_version", "0", 0);
    av_dict_set(&options, "write_xing", "0", 0);
  }
  rc = avformat_write_header(enc.format, &options);
  av_dict_free(&options);
  if (rc < 0) return Fail(error, AvError("avformat_write_header", rc));

  // The picture stream was added after the audio stream, hence index 1.
  if (!spec.jpeg.empty() && (rc = WritePicture(spec, enc, 1)) < 0) return Fail(error, AvError("picture", rc));
  enc.frame = av_frame_alloc();
  enc.packet = av_packet_alloc();
  if ((rc = EncodeSignal(spec, enc, audio)) < 0) return Fail(error, AvError("encode", rc));
  if ((rc = av_write_trailer(enc.format)) < 0) return Fail(error, AvError("av_write_trailer", rc));
  // Moves whatever the I/O buffer still holds into output.bytes before they are read.
  avio_flush(enc.io);

  // Opened only now, so a failed encoding leaves an existing file as it was.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(enc.output.bytes.data(), static_cast<std::streamsize>(enc.output.bytes.size()));
  if (!file) return Fail(error, "cannot write " + path);
  return true;
}

std::string MakeJpeg(int width, int height) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!codec) return "";
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = width;
  ctx->height = height;
  ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
  ctx->time_base = AVRational{1, 25};
  std::string jpeg;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  // The steps are nested so that a failure at one skips to the frees below and returns the empty
  // string.
  if (avcodec_open2(ctx, codec, nullptr) >= 0) {
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) >= 0) {
      // Rows start linesize apart, which may exceed the width. Brightness runs from 0 at the left
      // to 31 * 255 / 32 = 247 at the right of a 32-pixel row.
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(x * 255 / width);
      for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < height / 2; ++y)
          std::memset(frame->data[plane] + y * frame->linesize[plane], plane == 1 ? 90 : 200,
                      static_cast<size_t>(width / 2));
      frame->pts = 0;
      if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_send_frame(ctx, nullptr) >= 0 &&
          avcodec_receive_packet(ctx, packet) >= 0)
        jpeg.assign(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return jpeg;
}

}  // namespace testsupport
