#pragma once
// Turns decoded frames of any sample format and channel layout into
// interleaved stereo doubles at the frame's own rate: mono is spread to both
// channels, more channels are mixed down by libswresample's default matrix.
// The rate is left alone; RateConverter changes it.
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "sample_buffer.h"

struct SwrContext;

namespace gen {

class StereoConverter {
 public:
  StereoConverter();
  ~StereoConverter();
  StereoConverter(const StereoConverter&) = delete;
  StereoConverter& operator=(const StereoConverter&) = delete;

  // Prepares for input of this layout, format and rate; keeps the present
  // set-up while they stay the same. False when libswresample refuses them.
  bool Configure(const AVChannelLayout& layout, AVSampleFormat format, int rate);
  // Converts the frame into out (replacing its contents), reconfiguring
  // first when the frame's layout, format or rate changed mid-stream.
  bool Convert(const AVFrame* frame, SampleBuffer* out);

 private:
  SwrContext* swr_ = nullptr;
  AVChannelLayout layout_{};
  AVSampleFormat format_ = AV_SAMPLE_FMT_NONE;
  int rate_ = 0;
};

}  // namespace gen
