// The loudness settings, the measurement and the gain it gives.
#include "engine/prepare/loudness_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A reference setting of -1 falls back to -23, and a mode setting of -1 or 6 falls back to mask 7,
// the mask of setting 2.
TEST(LoudnessSettingsTest, SettingsMapToReferenceAndModeFlags) {
  const double references[] = {-23.0, -18.0, -16.0, -14.0, -11.0, -23.0};
  for (int setting = 0; setting <= 5; ++setting)
    EXPECT_EQ(engine::ReferenceLufsFor(setting), references[setting]) << setting;
  EXPECT_EQ(engine::ReferenceLufsFor(-1), -23.0);
  // Setting n sets the lowest n + 1 bits, so a mode keeps the flags of every mode below it:
  // setting 3 gives 15, which contains the 7 of setting 2.
  const int masks[] = {1, 3, 7, 15, 31, 63};
  for (int setting = 0; setting <= 5; ++setting) EXPECT_EQ(engine::ModeMaskFor(setting), masks[setting]);
  EXPECT_EQ(engine::ModeMaskFor(6), 7);
  EXPECT_EQ(engine::ModeMaskFor(-1), 7);

  const engine::LoudnessSettings defaults = engine::ReadLoudnessSettings();  // no settings file
  EXPECT_FALSE(defaults.normalize);
  EXPECT_TRUE(defaults.downwardOnly);
  EXPECT_EQ(defaults.referenceLufs, -23.0);
  EXPECT_EQ(defaults.modeMask, 7);
}

// A stereo sine whose second half is 12 dB quieter than its first.
std::vector<double> TwoLevelTone(double seconds, double rate) {
  const int frames = static_cast<int>(seconds * rate);
  std::vector<double> values(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    // The ratio 0.5 / 0.125 is 4, and 20 * log10(4) is about 12 dB.
    const double amplitude = i < frames / 2 ? 0.5 : 0.125;
    values[2 * i] = values[2 * i + 1] = amplitude * std::sin(2.0 * M_PI * 1000.0 * i / rate);
  }
  return values;
}

// The meter is driven in the order it needs: Reset with the settings, Start with the format,
// AddFrames for each block, then Finish. The caller's meter is returned and can be measured again,
// which replaces its earlier figures.
engine::LoudnessMeter& Measure(engine::LoudnessMeter& meter, int modeSetting,
                               const std::vector<double>& values, double rate) {
  engine::LoudnessSettings settings;
  settings.normalize = true;
  settings.referenceLufs = -23.0;
  settings.modeMask = engine::ModeMaskFor(modeSetting);
  meter.Reset(settings);
  meter.Start(2, rate);
  const int frames = static_cast<int>(values.size() / 2);
  // Offsets count frames, so they are doubled to index the interleaved samples. Eight seconds at
  // 48 kHz are 384000 frames: 187 full blocks and a last one of 1024, which std::min cuts to size.
  for (int at = 0; at < frames; at += 2048)
    meter.AddFrames(values.data() + 2 * at, std::min(2048, frames - at));
  meter.Finish();
  return meter;
}

TEST(LoudnessMeterTest, ModeChoosesTheFigureTheGainFollows) {
  const double rate = 48000.0;
  const std::vector<double> tone = TwoLevelTone(8.0, rate);
  engine::LoudnessMeter meter;

  Measure(meter, 0, tone, rate);
  ASSERT_TRUE(meter.normalizing());
  // Copied because the later measurements overwrite the figures, while the loop below still
  // compares with this one.
  const double momentary = meter.figures().momentaryMax;
  EXPECT_TRUE(std::isfinite(momentary));
  EXPECT_DOUBLE_EQ(meter.figures().gainDb, -23.0 - momentary);
  // A figure that the mode does not ask for stays infinite, so it cannot pass for a measured
  // level.
  EXPECT_TRUE(std::isinf(meter.figures().shortTermMax));
  EXPECT_TRUE(std::isinf(meter.figures().integrated));

  Measure(meter, 1, tone, rate);
  const double shortTerm = meter.figures().shortTermMax;
  EXPECT_TRUE(std::isfinite(shortTerm));
  EXPECT_DOUBLE_EQ(meter.figures().gainDb, -23.0 - shortTerm);

  // From setting 2 upwards the gain follows the integrated loudness; the higher modes add figures
  // but do not change that choice.
  for (int mode = 2; mode <= 5; ++mode) {
    Measure(meter, mode, tone, rate);
    ASSERT_TRUE(meter.normalizing()) << mode;
    EXPECT_DOUBLE_EQ(meter.figures().gainDb, -23.0 - meter.figures().integrated) << mode;
    // The integrated loudness lies between the two halves' levels, below the
    // loudest momentary reading.
    EXPECT_LT(meter.figures().integrated, momentary) << mode;
  }
  // Mode 5 measures everything.
  EXPECT_TRUE(std::isfinite(meter.figures().range));
  // Peaks are linear, not in dB. A 1000 Hz tone has 48 samples per period at 48 kHz, so sample 12
  // falls on the crest of 0.5.
  EXPECT_NEAR(meter.figures().samplePeak, 0.5, 0.01);
  EXPECT_GE(meter.figures().truePeak, meter.figures().samplePeak - 1e-9);

  const engine::LoudnessResults results = meter.Results();
  EXPECT_EQ(results.size(), 13u);
  EXPECT_EQ(results.at("ebur128normalization"), 1.0);
  EXPECT_EQ(results.at("ebur128mode"), 63.0);
  EXPECT_EQ(results.at("ebur128gain"), meter.figures().gainDb);
  EXPECT_EQ(results.at("ebur128momentarywindow"), 400.0);
  EXPECT_EQ(results.at("ebur128shorttermwindow"), 3000.0);
}

TEST(LoudnessMeterTest, SilenceAndTooShortTracksTurnNormalisationOff) {
  engine::LoudnessMeter meter;
  for (int mode : {0, 1, 2}) {
    // Four seconds are longer than the 3000 ms short-term window, so it is the silence and not the
    // length that leaves no usable level.
    Measure(meter, mode, std::vector<double>(2 * 48000 * 4, 0.0), 48000.0);
    EXPECT_FALSE(meter.normalizing()) << "silence, mode " << mode;
  }
  Measure(meter, 0, TwoLevelTone(0.3, 48000.0), 48000.0);
  EXPECT_FALSE(meter.normalizing()) << "shorter than one momentary window";
  EXPECT_EQ(meter.Results().at("ebur128normalization"), 0.0);
}

TEST(LoudnessMeterTest, RefusedMeterTurnsNormalisationOff) {
  engine::LoudnessMeter meter;
  // Measure still calls AddFrames and Finish after the refusal, so both have to cope with a meter
  // that did not start.
  Measure(meter, 2, TwoLevelTone(1.0, 8.0), 8.0);  // below the library's lowest rate
  EXPECT_FALSE(meter.normalizing());
  EXPECT_TRUE(std::isinf(meter.figures().gainDb));
}

}  // namespace
