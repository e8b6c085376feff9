/*
 * Measures a recorded tone and reads the samples of a WAV file. FindToneFaults trims the quiet at
 * both ends, then goes once through the rest for steps too steep for the tone and for runs of near
 * silence. All its levels scale with the recording's own peak, so the playing volume does not
 * matter. WavFileSamples yields the interleaved samples it takes, and Describe turns its result
 * into a line for a test's message.
 */
#include "support/desktop_sound_server/sound_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace testsupport {

ToneFaults FindToneFaults(const std::vector<int16_t>& samples, int channels, int rate, double toneHz,
                          double minimumSilenceMs) {
  ToneFaults faults;
  std::vector<double> x;
  for (size_t i = 0; i < samples.size(); i += channels) x.push_back(samples[i] / 32768.0);
  faults.recordedSeconds = static_cast<double>(x.size()) / rate;
  for (const double v : x) faults.peak = std::max(faults.peak, std::abs(v));
  // Digital silence or no samples: only recordedSeconds is filled in, and no fault is counted.
  if (faults.peak <= 0.0) return faults;

  const double audible = 0.05 * faults.peak;
  size_t first = 0;
  while (first < x.size() && std::abs(x[first]) <= audible) ++first;
  size_t last = x.size();
  while (last > first && std::abs(x[last - 1]) <= audible) --last;
  if (last <= first) return faults;
  faults.soundSeconds = static_cast<double>(last - first) / rate;
  faults.quietAtEndSeconds = static_cast<double>(x.size() - last) / rate;

  // A sine's steepest step between two samples is its amplitude times its
  // angular step; the margin takes resampling and rounding.
  const double steepest = 1.5 * 2.0 * M_PI * toneHz / rate * faults.peak + 4.0 / 32768.0;
  // Below the audible level, so the two differ: at peak 0.5, sound starts above 0.025 and a sample
  // is quiet below 0.01. The sine itself is that low briefly at each zero crossing, which the
  // minimum run has to outlast.
  const double quiet = 0.02 * faults.peak;
  // For example, 5 ms at 48000 Hz is 240 samples.
  const size_t minimumRun = static_cast<size_t>(minimumSilenceMs * rate / 1000.0);
  constexpr size_t kKeptFaults = 64;
  const auto note = [&](size_t at) {
    // Holds both kinds of fault in the order they are found; a silence is found at its end but
    // noted with its beginning.
    if (faults.faultSeconds.size() < 8) faults.faultSeconds.push_back(static_cast<double>(at) / rate);
  };
  size_t quietRun = 0;
  size_t lastJump = 0;
  for (size_t i = first + 1; i < last; ++i) {
    // Steps within 48 samples of the last one counted (1 ms at 48 kHz) belong to the same break.
    // lastJump 0 means none so far, as i starts at 1 or later.
    if (std::abs(x[i] - x[i - 1]) > steepest && (lastJump == 0 || i - lastJump > 48)) {
      ++faults.discontinuities;
      lastJump = i;
      note(i);
      if (faults.discontinuitySeconds.size() < kKeptFaults)
        faults.discontinuitySeconds.push_back(static_cast<double>(i) / rate);
    }
    if (std::abs(x[i]) < quiet) {
      ++quietRun;
      continue;
    }
    // A run is judged when a louder sample ends it. None stays open at the end, because the sample
    // at last - 1 is audible and so not quiet.
    if (quietRun >= minimumRun) {
      ++faults.silences;
      note(i - quietRun);
      if (faults.silenceSpans.size() < kKeptFaults)
        faults.silenceSpans.push_back({static_cast<double>(i - quietRun) / rate, quietRun * 1000.0 / rate});
    }
    // Takes shorter runs as well, so it can be above 0 while silences is 0.
    faults.longestSilenceMs = std::max(faults.longestSilenceMs, quietRun * 1000.0 / rate);
    quietRun = 0;
  }
  return faults;
}

std::string Describe(const ToneFaults& faults) {
  char text[256];
  std::snprintf(
      text, sizeof text,
      "%.2f s of sound in %.2f s recorded at peak %.3f, %d silences (longest %.1f ms), %d discontinuities",
      faults.soundSeconds, faults.recordedSeconds, faults.peak, faults.silences, faults.longestSilenceMs,
      faults.discontinuities);
  std::string described = text;
  if (!faults.faultSeconds.empty()) {
    described += "; faults at";
    for (const double at : faults.faultSeconds) {
      std::snprintf(text, sizeof text, " %.3f s", at);
      described += text;
    }
  }
  return described;
}

std::vector<int16_t> WavFileSamples(const std::string& bytes) {
  std::vector<int16_t> samples;
  // Skips "RIFF", the size and "WAVE", 4 bytes each; the chunks follow.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      // Counts to the end of the file instead of using size; an odd last byte is dropped.
      const size_t count = (bytes.size() - at - 8) / 2;
      if (count == 0) return samples;
      samples.resize(count);
      std::memcpy(samples.data(), bytes.data() + at + 8, count * 2);
      return samples;
    }
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return samples;
}

}  // namespace testsupport
