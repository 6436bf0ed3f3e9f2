// The lit pass's drawing order: nearest first wherever two draws cannot share a depth, the
// scene's order wherever they can (coplanar faces are settled by which one draws last).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "render/SceneRenderer.h"

namespace {
std::vector<std::uint32_t> Order(const std::vector<DepthRange>& ranges) {
    std::vector<std::uint32_t> order = {99, 98};  // left over from an earlier frame
    NearFirstOrder(ranges.data(), ranges.size(), order);
    return order;
}

bool Overlap(DepthRange a, DepthRange b) {
    return !(a.farthest < b.nearest || b.farthest < a.nearest);
}

TEST(DrawOrder, NearestFirstUnlessTheirDepthsMeet) {
    struct Case {
        const char* what;
        std::vector<DepthRange> ranges;  // in scene order
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"nothing to draw", {}, {}},
        {"one draw", {{3, 4}}, {0}},
        {"far to near, apart", {{9, 10}, {5, 6}, {1, 2}}, {2, 1, 0}},
        {"already near to far", {{1, 2}, {5, 6}, {9, 10}}, {0, 1, 2}},
        // A slab on a box: the later one starts nearer, but their ranges meet.
        {"overlapping keep the scene's order", {{6.3f, 8.0f}, {4.7f, 7.4f}}, {0, 1}},
        {"touching counts as meeting", {{5, 6}, {4, 5}}, {0, 1}},
        // The near one passes the far one behind it but stops at the big one it overlaps.
        {"stops at the first it meets", {{0, 10}, {20, 21}, {5, 6}}, {0, 2, 1}},
        {"the same range twice", {{2, 3}, {2, 3}}, {0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Order(c.ranges), c.expected) << c.what;
}

TEST(DrawOrder, NoPairThatCouldShareADepthIsEverSwapped) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, 100.0f), size(0.1f, 12.0f);
    for (int round = 0; round < 20; ++round) {
        std::vector<DepthRange> ranges(200);
        for (DepthRange& r : ranges) {
            r.nearest = at(random);
            r.farthest = r.nearest + size(random);
        }
        const std::vector<std::uint32_t> order = Order(ranges);
        ASSERT_EQ(order.size(), ranges.size());
        std::vector<std::size_t> position(ranges.size());
        for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = i;
        std::vector<std::uint32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i) << "a permutation";
        for (std::size_t a = 0; a < ranges.size(); ++a) {
            for (std::size_t b = a + 1; b < ranges.size(); ++b) {
                if (Overlap(ranges[a], ranges[b])) {
                    ASSERT_LT(position[a], position[b]) << "draws " << a << " and " << b;
                }
            }
        }
        // And it sorts as far as that allows: a draw that ends up right behind another could
        // not have passed it (fewer draws than the pass limit here).
        if (round % 2 == 0) continue;
        const std::vector<DepthRange> few(ranges.begin(), ranges.begin() + 60);
        const std::vector<std::uint32_t> fewOrder = Order(few);
        for (std::size_t i = 1; i < fewOrder.size(); ++i)
            EXPECT_FALSE(few[fewOrder[i]].farthest < few[fewOrder[i - 1]].nearest)
                << "round " << round << ": " << fewOrder[i] << " wholly in front of "
                << fewOrder[i - 1] << " but drawn after it";
    }
}
}  // namespace
