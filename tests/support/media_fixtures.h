#pragma once
// Media files made at test time with libavcodec's own encoders (flac,
// libmp3lame, mjpeg), so no binary fixture is committed. The signal is known
// exactly, so a test can compare decoded samples with what was encoded.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

enum class MediaCodec { Flac, Mp3 };

struct MediaSpec {
  MediaCodec codec = MediaCodec::Flac;
  int sampleRate = 44100;
  int channels = 2;
  double seconds = 1.0;
  // Channel c carries a sine of frequenciesHz[c % size] at amplitude
  // amplitudes[c % size] (an amplitude of 0 makes the channel silent).
  std::vector<double> frequenciesHz = {440.0};
  std::vector<double> amplitudes = {0.5};
  // Each sine's frequency rises by this much every second from its start
  // value (a chirp), so that the pitch heard tells the position played.
  double chirpHzPerSecond = 0.0;
  // Container tags, written in this order (FFmpeg's generic keys: "title",
  // "artist", "album", "album_artist", "track", "date", "genre", "comment";
  // other keys are written as they stand).
  std::vector<std::pair<std::string, std::string>> tags;
  // An embedded picture (encoded JPEG bytes, see MakeJpeg); empty for none.
  std::string jpeg;
  // MP3 only: constant bit rate in bit/s, or variable bit rate at a LAME
  // quality (0 best .. 9) when vbrQuality >= 0.
  int mp3BitRate = 192000;
  int vbrQuality = -1;
  // MP3 only: false writes bare MPEG frames (no ID3v2 tag, no Xing header),
  // which can be joined end to end.
  bool mp3Headers = true;
  // FLAC only: leave the total sample count out of the stream header, as a
  // FLAC written to a pipe has it, so the file's duration is unknown.
  bool unknownLength = false;
};

// The value of frame's sample on channel, before quantisation.
double SignalValue(const MediaSpec& spec, int64_t frame, int channel);
// The 16-bit sample the FLAC encoder is given for it, as a decoder hands it
// back converted to double (value / 32768).
double Pcm16Value(const MediaSpec& spec, int64_t frame, int channel);
int64_t FrameCount(const MediaSpec& spec);

// Encodes the signal into a FLAC or MP3 file at path (replacing it). False
// with a reason in *error when any FFmpeg step fails.
bool WriteMediaFile(const std::string& path, const MediaSpec& spec, std::string* error = nullptr);

// A baseline JPEG of a colour gradient, encoded by FFmpeg's mjpeg encoder;
// "" on failure. Starts with FF D8.
std::string MakeJpeg(int width = 32, int height = 32);

}  // namespace testsupport
