/*
 * Resamples a stream block by block, appending to the caller's buffer. Both public configure
 * methods meet in ConfigureInput, which keeps a matching set-up or drains the old one and builds a
 * new one; Process or ProcessFrame then feeds it, and Drain emits the tail and resets. The sinc
 * path carries its state in the libswresample context, the linear path in nextTime_, history_ and
 * lowPass_, so the blocks of a stream must arrive in order.
 */
#include "rate_converter.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace gen {
namespace {

constexpr int kMinSincTaps = 4;
constexpr int kMaxSincTaps = 8192;
// Bounds the filter bank (phases x taps) so that the longest filters still
// build quickly and fit in a few megabytes; shorter filters keep
// libswresample's default of 1024 phases.
constexpr int kMaxFilterBankTaps = 1 << 20;
constexpr int kDefaultPhaseShift = 10;
// The linear mode's low-pass cut-off as a share of the new Nyquist
// frequency: 3 dB down there, and the eighth-order slope puts a tone 1.5
// times as high (30 kHz going from 96 to 44.1 kHz) some 45 dB down.
constexpr double kLinearCutoffShareOfNyquist = 0.9;

int RateAsInt(double hz) {
  // Written as a negation so that NaN also ends up as 1, which keeps later divisions by a rate
  // away from zero.
  if (!(hz >= 1.0)) return 1;
  return static_cast<int>(std::min(std::lrint(hz), 1L << 30));
}

// Going down in rate, libswresample widens each filter by the rate factor,
// so the factor counts toward the bank's size too.
int PhaseShiftFor(int taps, int inRate, int outRate) {
  // The division rounds up: 96000 to 44100 Hz counts as a factor of 3. With 8192 taps that makes
  // 24576, and the shift falls from 10 to 5, since 24576 << 5 is 786432 while << 6 would exceed
  // 1048576. With 64 taps the shift stays at 10.
  long widenedTaps = static_cast<long>(taps) * std::max(1, (inRate + outRate - 1) / outRate);
  int shift = kDefaultPhaseShift;
  while (shift > 1 && (widenedTaps << shift) > kMaxFilterBankTaps) --shift;
  return shift;
}

}  // namespace

ResamplerChoice ChooseResampler(int sincSetting) {
  ResamplerChoice choice;
  if (sincSetting < kMinSincTaps) {
    choice.linear = true;
    return choice;
  }
  int taps = std::min(sincSetting, kMaxSincTaps);
  // Clearing the low bit turns 65 into 64; as taps is at least 4 here, the result cannot drop
  // below 4.
  choice.sincTaps = taps & ~1;
  return choice;
}

RateConverter::RateConverter() = default;
RateConverter::~RateConverter() {
  Reset();
  av_channel_layout_uninit(&inputLayout_);
}

void RateConverter::Reset() {
  swr_free(&swr_);
  configured_ = false;
  hasHistory_ = false;
  nextTime_ = 0.0;
}

bool RateConverter::Configure(double inRate, double outRate, ResamplerChoice choice, bool inputFitsFloat,
                              SampleBuffer* drainInto) {
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  return ConfigureInput(inRate, outRate, choice, stereo, AV_SAMPLE_FMT_DBL, inputFitsFloat, drainInto);
}

bool RateConverter::ConfigureForFrames(double inRate, double outRate, ResamplerChoice choice,
                                       const AVChannelLayout& layout, AVSampleFormat format,
                                       bool inputFitsFloat, SampleBuffer* drainInto) {
  // This refusal comes before anything is touched, so an earlier configuration stays in force and
  // IsConfigured may still be true.
  if (choice.linear || layout.nb_channels <= 0) return false;
  return ConfigureInput(inRate, outRate, choice, layout, format, inputFitsFloat, drainInto);
}

bool RateConverter::ConfigureInput(double inRate, double outRate, ResamplerChoice choice,
                                   const AVChannelLayout& layout, AVSampleFormat format, bool inputFitsFloat,
                                   SampleBuffer* drainInto) {
  int in = RateAsInt(inRate);
  int out = RateAsInt(outRate);
  // The rates are compared after rounding, so a change from 44100 to 44100.2 Hz keeps the filter
  // state and causes no break in the sound.
  if (configured_ && in == inRate_ && out == outRate_ && choice.linear == choice_.linear &&
      choice.sincTaps == choice_.sincTaps && inputFitsFloat == inputFitsFloat_ && format == inputFormat_ &&
      av_channel_layout_compare(&layout, &inputLayout_) == 0)
    return true;
  // Must run before the fields below change, because it still needs the old context or step. It
  // also leaves configured_ false, so after a failure further down Process appends nothing.
  // drainInto has to be valid whenever a configuration is active.
  Drain(drainInto);
  inRate_ = in;
  outRate_ = out;
  choice_ = choice;
  inputFitsFloat_ = inputFitsFloat;
  av_channel_layout_uninit(&inputLayout_);
  inputFormat_ = AV_SAMPLE_FMT_NONE;
  if (av_channel_layout_copy(&inputLayout_, &layout) < 0) return false;
  inputFormat_ = format;
  if (choice.linear) {
    // Input frames per output frame: 96000 to 44100 Hz gives about 2.177, with the low-pass at 0.9
    // * 44100 / 2 = 19845 Hz.
    step_ = static_cast<double>(in) / out;
    lowPass_ = LowPassFilter();
    if (in > out) lowPass_.Configure(kLinearCutoffShareOfNyquist * out / 2.0, in);
    configured_ = true;
    return true;
  }
  // A decoder that gives only a channel count gets the usual layout for it,
  // so the mix-down knows which channel is which.
  AVChannelLayout input{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&input, layout.nb_channels);
  else if (av_channel_layout_copy(&input, &layout) < 0)
    return false;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const int allocated =
      swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_DBL, out, &input, format, in, 0, nullptr);
  av_channel_layout_uninit(&input);
  if (allocated < 0) return false;
  // The options have to be set before swr_init, which builds the filter from them.
  av_opt_set_int(swr_, "filter_size", choice.sincTaps, 0);
  av_opt_set_int(swr_, "phase_shift", PhaseShiftFor(choice.sincTaps, in, out), 0);
  av_opt_set_sample_fmt(swr_, "internal_sample_fmt", inputFitsFloat ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_DBLP,
                        0);
  if (swr_init(swr_) < 0) {
    swr_free(&swr_);
    return false;
  }
  configured_ = true;
  return true;
}

void RateConverter::Process(const double* in, int frames, SampleBuffer* out) {
  if (!configured_ || frames <= 0) return;
  if (choice_.linear) {
    ProcessLinear(in, frames, out);
  } else {
    // Interleaved samples form a single plane, so the address of this one pointer serves as the
    // plane array.
    const auto* plane = reinterpret_cast<const uint8_t*>(in);
    ProcessSinc(&plane, frames, out);
  }
}

void RateConverter::ProcessFrame(const AVFrame* frame, SampleBuffer* out) {
  if (!configured_ || choice_.linear || frame->nb_samples <= 0) return;
  ProcessSinc(frame->extended_data, frame->nb_samples, out);
}

void RateConverter::ProcessSinc(const uint8_t* const* planes, int frames, SampleBuffer* out) {
  // An upper bound that includes input still buffered in the context. The buffer grows to it and
  // is then cut to what was really made; an error counts as 0 and leaves the earlier contents of
  // out as they were.
  int room = swr_get_out_samples(swr_, frames);
  if (room <= 0) room = 0;
  size_t start = out->size();
  out->resize(start + static_cast<size_t>(room) * 2);
  auto* dst = reinterpret_cast<uint8_t*>(out->data() + start);
  int made = swr_convert(swr_, &dst, room, const_cast<const uint8_t**>(planes), frames);
  out->resize(start + static_cast<size_t>(std::max(made, 0)) * 2);
}

void RateConverter::ProcessLinear(const double* in, int frames, SampleBuffer* out) {
  if (inRate_ > outRate_) {
    filtered_.resize(static_cast<size_t>(frames) * 2);
    lowPass_.Process(in, frames, filtered_.data());
    in = filtered_.data();
  }
  auto sampleAt = [&](int index, int channel) {
    return index < 0 ? history_[channel] : in[index * 2 + channel];
  };
  // Without a previous block there is no frame at -1 to interpolate from, so output starts at
  // input time 0 or later.
  if (!hasHistory_) nextTime_ = std::max(nextTime_, 0.0);
  const double last = frames - 1;
  while (nextTime_ <= last) {
    // Floor rather than truncation: -0.5 must give index -1 with fraction 0.5, halfway between the
    // kept frame and the first new one.
    double whole = std::floor(nextTime_);
    auto index = static_cast<int>(whole);
    double fraction = nextTime_ - whole;
    for (int channel = 0; channel < 2; ++channel) {
      double a = sampleAt(index, channel);
      // At the last frame the fraction is 0, so the frame after it, which lies outside the block,
      // is not read.
      double b = fraction > 0.0 ? sampleAt(index + 1, channel) : a;
      out->push_back(a + (b - a) * fraction);
    }
    nextTime_ += step_;
  }
  // Shifts the time base to the next block. With a step of 0.5 and 4 frames, outputs fall at 0 to
  // 3.0 and 3.5 becomes -0.5; if the stream ends there, Drain adds one more frame, making 8. The
  // loop ended above frames - 1, so the result stays above -1 and one frame of history is enough.
  nextTime_ -= frames;
  // When the rate goes down, in points at the filtered samples by now, so the history matches what
  // the next block interpolates.
  history_[0] = in[(frames - 1) * 2];
  history_[1] = in[(frames - 1) * 2 + 1];
  hasHistory_ = true;
}

void RateConverter::Drain(SampleBuffer* out) {
  if (!configured_) return;
  if (choice_.linear) {
    // The frames between the last input frame and the end of its period hold
    // that frame, so the output covers the whole input time.
    while (hasHistory_ && nextTime_ < 0.0) {
      out->push_back(history_[0]);
      out->push_back(history_[1]);
      nextTime_ += step_;
    }
  } else {
    for (;;) {
      size_t before = out->size();
      // The floor of 1024 frames gives the flush room even when the estimate is 0 or an error;
      // null input asks for the tail, and the loop ends once a pass makes nothing.
      int room = std::max(swr_get_out_samples(swr_, 0), 1024);
      out->resize(before + static_cast<size_t>(room) * 2);
      auto* dst = reinterpret_cast<uint8_t*>(out->data() + before);
      int made = swr_convert(swr_, &dst, room, nullptr, 0);
      out->resize(before + static_cast<size_t>(std::max(made, 0)) * 2);
      if (made <= 0) break;
    }
  }
  Reset();
}

}  // namespace gen
