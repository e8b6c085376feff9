// The loudness measurement on its own thread gives exactly the figures of
// the measurement in line.
#include "engine/meter_thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/loudness_meter.h"

namespace {

// A stereo tone that steps down 12 dB halfway, with a quieter right channel.
std::vector<double> SteppedTone(double seconds, double rate) {
  const int frames = static_cast<int>(seconds * rate);
  std::vector<double> values(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double amplitude = i < frames / 2 ? 0.5 : 0.125;
    values[2 * i] = amplitude * std::sin(2.0 * M_PI * 1000.0 * i / rate);
    values[2 * i + 1] = 0.5 * values[2 * i];
  }
  return values;
}

void StartMeter(engine::LoudnessMeter& meter, int modeSetting, double rate) {
  engine::LoudnessSettings settings;
  settings.normalize = true;
  settings.modeMask = engine::ModeMaskFor(modeSetting);
  meter.Reset(settings);
  meter.Start(2, rate);
}

TEST(MeterThreadTest, GivesTheFiguresOfTheMeasurementInLine) {
  const double rate = 48000.0;
  const std::vector<double> tone = SteppedTone(7.3, rate);
  const int frames = static_cast<int>(tone.size() / 2);
  for (int mode : {0, 1, 2, 5}) {
    for (int block : {2048, 777}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", blocks of " << block << " frames");
      engine::LoudnessMeter inLine, beside;
      StartMeter(inLine, mode, rate);
      StartMeter(beside, mode, rate);
      {
        engine::MeterThread thread(beside);
        for (int at = 0; at < frames; at += block) {
          const int count = std::min(block, frames - at);
          inLine.AddFrames(tone.data() + 2 * at, count);
          thread.Add(tone.data() + 2 * at, count);
        }
        thread.Finish();
      }
      inLine.Finish();
      beside.Finish();
      ASSERT_TRUE(inLine.normalizing());
      EXPECT_EQ(beside.normalizing(), inLine.normalizing());
      EXPECT_EQ(beside.Results(), inLine.Results());
    }
  }
}

// A job that ends early drops what is not measured yet; the meter is the
// caller's again and can be freed.
TEST(MeterThreadTest, DroppedWithoutFinishingLeavesTheMeterToTheCaller) {
  const double rate = 48000.0;
  const std::vector<double> tone = SteppedTone(3.0, rate);
  engine::LoudnessMeter meter;
  StartMeter(meter, 2, rate);
  {
    engine::MeterThread thread(meter);
    for (int at = 0; at + 2048 <= static_cast<int>(tone.size() / 2); at += 2048)
      thread.Add(tone.data() + 2 * at, 2048);
  }
  meter.Destroy();
  EXPECT_TRUE(meter.normalizing());
}

}  // namespace
