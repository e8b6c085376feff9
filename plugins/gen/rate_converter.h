#pragma once
// Converts interleaved stereo doubles from one sample rate to another, with
// libswresample's windowed-sinc resampler or, for the smallest filter sizes,
// linear interpolation behind a low-pass stage when the rate goes down.
// Used by one thread at a time.
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "low_pass_filter.h"
#include "sample_buffer.h"

struct SwrContext;

namespace gen {

// How the "resampler_sinc" setting is read. Every stored value gives a
// working resampler: below 4 taps linear interpolation, above 8192 taps
// 8192, an odd count one lower.
struct ResamplerChoice {
  bool linear = false;
  int sincTaps = 0;  // even, 4..8192, when not linear
};
ResamplerChoice ChooseResampler(int sincSetting);

class RateConverter {
 public:
  RateConverter();
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Rates in Hz (values below 1 count as 1). inputFitsFloat says that the
  // input carries no more precision than a 32-bit float (it was decoded from
  // 16-bit or float samples): the sinc filter then runs in float, whose
  // output is no worse than that of double arithmetic and costs half as much.
  // Keeps the filter state while the rates, the choice and the precision
  // stay the same; otherwise first drains what the old configuration still
  // holds into drainInto and starts afresh.
  bool Configure(double inRate, double outRate, ResamplerChoice choice, bool inputFitsFloat,
                 SampleBuffer* drainInto);
  // The same for the sinc filter fed with decoded frames of this layout and
  // sample format (ProcessFrame): the library converts and mixes down to
  // stereo on its way in, which saves converting every frame to doubles
  // first. The linear mode takes interleaved stereo doubles only: false.
  bool ConfigureForFrames(double inRate, double outRate, ResamplerChoice choice,
                          const AVChannelLayout& layout, AVSampleFormat format, bool inputFitsFloat,
                          SampleBuffer* drainInto);
  bool IsConfigured() const { return configured_; }

  // Appends the output for frames input frames to out (after Configure).
  void Process(const double* in, int frames, SampleBuffer* out);
  // Appends the output for a decoded frame to out (after ConfigureForFrames).
  void ProcessFrame(const AVFrame* frame, SampleBuffer* out);
  // Appends everything still held back (the filter's delay) and returns to
  // the unconfigured state.
  void Drain(SampleBuffer* out);

 private:
  void Reset();
  bool ConfigureInput(double inRate, double outRate, ResamplerChoice choice, const AVChannelLayout& layout,
                      AVSampleFormat format, bool inputFitsFloat, SampleBuffer* drainInto);
  // Hands planes (or one interleaved plane) of frames to libswresample.
  void ProcessSinc(const uint8_t* const* planes, int frames, SampleBuffer* out);
  void ProcessLinear(const double* in, int frames, SampleBuffer* out);

  bool configured_ = false;
  int inRate_ = 0;
  int outRate_ = 0;
  ResamplerChoice choice_;
  bool inputFitsFloat_ = false;
  AVChannelLayout inputLayout_{};  // of the input: stereo doubles for Process
  AVSampleFormat inputFormat_ = AV_SAMPLE_FMT_NONE;
  SwrContext* swr_ = nullptr;

  // Linear interpolation: the input time of the next output frame, in input
  // frames relative to the first frame of the next block (the last frame of
  // the previous block sits at -1).
  double nextTime_ = 0.0;
  double step_ = 1.0;
  bool hasHistory_ = false;
  double history_[2] = {0.0, 0.0};
  // Keeps what lies above the new Nyquist frequency out of the
  // interpolation; passes everything when the rate does not go down.
  LowPassFilter lowPass_;
  SampleBuffer filtered_;
};

}  // namespace gen
