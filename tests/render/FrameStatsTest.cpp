/*
 * Feeds known frame times to FrameStats and checks the mean, 99th percentile, maximum, window,
 * totals and summary text that come back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/FrameStats.h"

namespace {
TEST(FrameStats, MeanAndP99OfAKnownSeries) {
    FrameStats stats;
    EXPECT_EQ(stats.MeanMs(), 0.0);
    EXPECT_EQ(stats.P99Ms(), 0.0);
    // 1..100 ms shuffled: the order must not matter.
    for (int i = 0; i < 100; ++i) stats.AddFrame(static_cast<double>((i * 37) % 100 + 1));
    EXPECT_DOUBLE_EQ(stats.MeanMs(), 50.5);
    // Rank 99 of 100 sorted times, a value that was recorded; interpolating would give 99.01.
    EXPECT_DOUBLE_EQ(stats.P99Ms(), 99.0);
    EXPECT_DOUBLE_EQ(stats.MaxMs(), 100.0);
    stats.AddFrame(1000.0);  // one spike in 101 frames is above the 99th percentile
    EXPECT_DOUBLE_EQ(stats.P99Ms(), 100.0);
}

TEST(FrameStats, WindowKeepsTheLatestFramesAndTotalsCountAll) {
    FrameStats stats(10);
    for (int i = 0; i < 10; ++i) stats.AddFrame(100.0);
    // These ten push the 100 ms frames out of the 10-frame window, so mean and p99 both fall to 2.
    for (int i = 0; i < 10; ++i) stats.AddFrame(2.0, {3, 500, 7, 9});
    EXPECT_EQ(stats.Frames(), 10);
    EXPECT_EQ(stats.TotalFrames(), 20);
    EXPECT_DOUBLE_EQ(stats.MeanMs(), 2.0);
    EXPECT_DOUBLE_EQ(stats.P99Ms(), 2.0);
    EXPECT_EQ(stats.Last().triangles, 500);
    // Averaged over all 20 frames, not the window: 10 * 3 / 20 = 1.5.
    EXPECT_DOUBLE_EQ(stats.MeanDrawCalls(), 1.5);
}

TEST(FrameStats, BadTimesAreDropped) {
    FrameStats stats;
    stats.AddFrame(4.0);
    stats.AddFrame(-1.0);
    // NaN fails every ordered comparison, so a check for negative times alone would let it in.
    stats.AddFrame(std::nan(""));
    stats.AddFrame(INFINITY);
    EXPECT_EQ(stats.TotalFrames(), 1);
    EXPECT_DOUBLE_EQ(stats.MeanMs(), 4.0);
}

TEST(FrameStats, SummaryNamesTheFigures) {
    FrameStats stats;
    for (int i = 0; i < 4; ++i) stats.AddFrame(2.5, {6, 1200, 0, 0});
    EXPECT_EQ(stats.Summary(),
              "4 frames: mean 2.50 ms, p99 2.50 ms, max 2.50 ms, 6 draw calls, 1200 triangles");
    stats.Reset();
    EXPECT_EQ(stats.TotalFrames(), 0);
    EXPECT_EQ(stats.MeanMs(), 0.0);
}
}  // namespace
