/*
 * Pins the mapping between fader positions and decibels in both directions, with out-of-range and
 * non-finite input, and the gain at the bottom of the scale.
 */
#include "engine/fader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FaderTest, PositionsToDecibels) {
  // Halving the position costs 10 dB: 1000 gives 0, 500 gives -10, 250 gives -20. Position -5 is
  // held at the bottom value.
  struct Case {
    int position;
    double db;
    double tolerance;
  } cases[] = {
      {-5, -150.0, 0.0},   {0, -150.0, 0.0},    {1, -99.6578, 1e-4},
      {250, -20.0, 1e-12}, {500, -10.0, 1e-12}, {1000, 0.0, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(engine::FaderToVolumeDb(c.position), c.db, c.tolerance) << c.position;
}

TEST(FaderTest, DecibelsToPositions) {
  struct Case {
    double db;
    int position;
  } cases[] = {
      {6.0, 1000},
      {0.0, 1000},
      {-10.0, 500},
      {-20.0, 250},
      {-150.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {-std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::VolumeDbToFader(c.db), c.position) << c.db;
}

TEST(FaderTest, RoundTripMayLoseOneThousandth) {
  const double db = engine::FaderToVolumeDb(200);
  EXPECT_NEAR(db, -23.22, 0.01);
  EXPECT_EQ(engine::VolumeDbToFader(db), 199);
}

TEST(FaderTest, SilenceIsAboutThreeHundredthsOfAMillionth) {
  // -150 dB is 10^(-7.5), tiny but not zero.
  EXPECT_NEAR(engine::DbToGain(-150.0), 3.162e-8, 1e-11);
  EXPECT_DOUBLE_EQ(engine::DbToGain(0.0), 1.0);
}

}  // namespace
