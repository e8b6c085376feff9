/*
 * Convert checks the set-up against each frame and then makes one libswresample call with equal
 * input and output rates, so only sample format and channels change. The stored layout, format and
 * rate are the key by which Configure recognises a set-up it can keep.
 */
#include "stereo_converter.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace gen {

StereoConverter::StereoConverter() = default;

StereoConverter::~StereoConverter() {
  swr_free(&swr_);
  av_channel_layout_uninit(&layout_);
}

bool StereoConverter::Configure(const AVChannelLayout& layout, AVSampleFormat format, int rate) {
  if (swr_ && format == format_ && rate == rate_ && av_channel_layout_compare(&layout, &layout_) == 0)
    return true;
  // The old context and its key go first, so a failure below cannot leave them looking current and
  // the next call tries again.
  swr_free(&swr_);
  av_channel_layout_uninit(&layout_);
  format_ = AV_SAMPLE_FMT_NONE;
  rate_ = 0;
  if (layout.nb_channels <= 0 || rate <= 0) return false;

  // A decoder that gives only a channel count gets the usual layout for it,
  // so the mix-down knows which channel is which.
  AVChannelLayout input{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&input, layout.nb_channels);
  else if (av_channel_layout_copy(&input, &layout) < 0)
    return false;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  bool ok =
      swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_DBL, rate, &input, format, rate, 0, nullptr) >= 0 &&
      swr_init(swr_) >= 0;
  av_channel_layout_uninit(&input);
  if (!ok) {
    swr_free(&swr_);
    return false;
  }
  // Stores the layout as the decoder gave it, not the filled-in one, so that the next frame with
  // an unspecified layout compares equal.
  av_channel_layout_copy(&layout_, &layout);
  format_ = format;
  rate_ = rate;
  return true;
}

bool StereoConverter::Convert(const AVFrame* frame, SampleBuffer* out) {
  out->clear();
  if (!Configure(frame->ch_layout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate))
    return false;
  if (frame->nb_samples <= 0) return true;
  // An upper bound in frames; the buffer is cut to the real count afterwards.
  int room = swr_get_out_samples(swr_, frame->nb_samples);
  if (room <= 0) return false;
  out->resize(static_cast<size_t>(room) * 2);
  auto* dst = reinterpret_cast<uint8_t*>(out->data());
  int made =
      swr_convert(swr_, &dst, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (made < 0) {
    out->clear();
    return false;
  }
  out->resize(static_cast<size_t>(made) * 2);
  return true;
}

}  // namespace gen
