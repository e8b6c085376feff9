// A deck's queue: values spread over blocks of its pool, nothing queued
// (and nothing allocated) when the pool is short, and every block back in
// the pool after a flush or once mixed.
#include "engine/deck_queue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using engine::DeckQueue;

std::vector<double> Ramp(int values, double first = 0.0) {
  std::vector<double> ramp(static_cast<size_t>(values));
  std::iota(ramp.begin(), ramp.end(), first);
  return ramp;
}

TEST(DeckQueue, SpreadsValuesOverBlocksAndMixesThemInOrder) {
  DeckQueue queue;
  queue.Reset(4);
  // Three blocks' worth less a frame, then one more frame: all four blocks.
  const int values = 3 * DeckQueue::kBlockValues - 2;
  const std::vector<double> ramp = Ramp(values);
  ASSERT_TRUE(queue.Push(ramp.data(), values, 1.5));
  EXPECT_EQ(queue.QueuedBytes(), values * 8);
  EXPECT_TRUE(queue.HasRoomFor(2));
  EXPECT_FALSE(queue.HasRoomFor(DeckQueue::kBlockValues + 2));
  ASSERT_TRUE(queue.Push(ramp.data(), 2, 2.5));

  std::vector<double> out(values + 2, 0.0);
  const DeckQueue::Mixed mixed = queue.MixInto(out.data(), values + 2, 2, 1.0);
  EXPECT_FALSE(mixed.wasEmpty);
  EXPECT_TRUE(mixed.heardBlock);
  EXPECT_EQ(mixed.sourcePosition, 2.5);  // the last block mixed
  for (int i = 0; i < values; ++i) ASSERT_EQ(out[i], i) << i;
  EXPECT_EQ(queue.QueuedBytes(), 0);
  EXPECT_TRUE(queue.HasRoomFor(4 * DeckQueue::kBlockValues));
}

TEST(DeckQueue, ShortPoolQueuesNothing) {
  DeckQueue queue;
  queue.Reset(2);
  const std::vector<double> ramp = Ramp(3 * DeckQueue::kBlockValues);
  EXPECT_FALSE(queue.Push(ramp.data(), static_cast<int>(ramp.size()), 0.0));
  EXPECT_EQ(queue.QueuedBytes(), 0);
  ASSERT_TRUE(queue.Push(ramp.data(), 2 * DeckQueue::kBlockValues, 0.0));
  EXPECT_FALSE(queue.Push(ramp.data(), 2, 0.0));
  queue.Flush();
  EXPECT_EQ(queue.QueuedBytes(), 0);
  EXPECT_TRUE(queue.Push(ramp.data(), 2 * DeckQueue::kBlockValues, 0.0));

  DeckQueue empty;  // never given a pool
  EXPECT_FALSE(empty.Push(ramp.data(), 2, 0.0));
  std::vector<double> out(8, 0.0);
  const DeckQueue::Mixed mixed = empty.MixInto(out.data(), 8, 2, 1.0);
  EXPECT_TRUE(mixed.wasEmpty);
  EXPECT_FALSE(mixed.heardBlock);
}

TEST(DeckQueue, BlockSplitAcrossPeriodsKeepsItsRestAtTheFront) {
  DeckQueue queue;
  queue.Reset(2);
  const std::vector<double> first = Ramp(600);
  const std::vector<double> second = Ramp(600, 600.0);
  ASSERT_TRUE(queue.Push(first.data(), 600, 1.0));
  ASSERT_TRUE(queue.Push(second.data(), 600, 2.0));
  std::vector<double> heard;
  for (int period = 0; period < 3; ++period) {
    std::vector<double> out(400, 0.0);
    const DeckQueue::Mixed mixed = queue.MixInto(out.data(), 400, 2, 0.5);
    EXPECT_EQ(mixed.sourcePosition, period == 0 ? 1.0 : 2.0) << period;
    heard.insert(heard.end(), out.begin(), out.end());
  }
  for (int i = 0; i < 1200; ++i) ASSERT_EQ(heard[i], 0.5 * i) << i;
  EXPECT_EQ(queue.QueuedBytes(), 0);
  EXPECT_TRUE(queue.HasRoomFor(2 * DeckQueue::kBlockValues));  // both blocks back in the pool
}

}  // namespace
