#pragma once
// What a recording of a sine tone tells: where it was heard, whether it fell
// silent on the way, and whether it jumped where a sine cannot.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ToneFaults {
  double recordedSeconds = 0.0;
  double soundSeconds = 0.0;       // from the first audible sample to the last
  double quietAtEndSeconds = 0.0;  // after the last audible sample
  double peak = 0.0;               // 0 .. 1
  // Runs of silence of at least the minimum asked, and their longest, in ms.
  int silences = 0;
  double longestSilenceMs = 0.0;
  // Steps between two samples steeper than the tone's own.
  int discontinuities = 0;
  // Where each fault begins, in seconds into the recording (the first few).
  std::vector<double> faultSeconds;
  // Each silence counted above (where it begins and how long it lasts) and
  // where each discontinuity lies, in seconds; the first few of each.
  struct Silence {
    double atSeconds;
    double ms;
  };
  std::vector<Silence> silenceSpans;
  std::vector<double> discontinuitySeconds;
};

// The first channel of interleaved 16-bit samples holding one sine tone of
// about toneHz (a tone resampled or scaled on the way still counts); silence
// is shorter than minimumSilenceMs wherever the tone is, between its first
// and its last audible sample.
ToneFaults FindToneFaults(const std::vector<int16_t>& samples, int channels, int rate, double toneHz,
                          double minimumSilenceMs);

std::string Describe(const ToneFaults& faults);

// The 16-bit samples of a WAV file's data chunk, up to the end of the file
// (a recorder ended by a signal may leave the chunk's size unwritten).
std::vector<int16_t> WavFileSamples(const std::string& bytes);

}  // namespace testsupport
