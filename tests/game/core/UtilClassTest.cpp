// The shared shuffle and the two-level map.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/core/MultiKeyDictionary.h"
#include "game/core/UtilClass.h"
#include "platform/Random.h"

namespace {

// Hands out scripted draws and records the bound of every Int call.
class RecordingRandom final : public Random {
public:
    explicit RecordingRandom(std::vector<int> script) : draws(std::move(script)) {}
    float Value() override { return 0.0f; }
    // The bound is recorded as asked, before the scripted value is clamped into 0 to n - 1; a
    // scripted 3 with n = 2 gives 1. Once the script runs out, each draw is 0. n must be at least
    // 1, because std::clamp is undefined when its upper limit is below its lower one.
    int Int(int n) override {
        bounds.push_back(n);
        const int v = next < draws.size() ? draws[next++] : 0;
        return std::clamp(v, 0, n - 1);
    }
    // Public so that a test can read the bounds through a raw pointer after handing over ownership
    // of the generator.
    std::vector<int> bounds;

private:
    std::vector<int> draws;
    std::size_t next = 0;
};

TEST(Shuffle, TwoElementsDrawOnceAndSwapOnlyOnZero) {
    {
        auto scripted = std::make_unique<ScriptedRandom>();
        // The pointer is taken before the move, which leaves scripted empty, and is used only
        // while scope keeps the generator installed.
        ScriptedRandom* r = scripted.get();
        // With two elements the draw picks the partner of the last one: 0 swaps index 1 with index
        // 0.
        r->PushInt(0);
        ScopedRandom scope(std::move(scripted));
        std::vector<std::string> list{"a", "b"};
        UtilClass::Shuffle(list);
        EXPECT_EQ(list, (std::vector<std::string>{"b", "a"}));
        EXPECT_EQ(r->intDraws, 1);
    }
    {
        auto scripted = std::make_unique<ScriptedRandom>();
        ScriptedRandom* r = scripted.get();
        // A draw of 1 picks the last element itself, so the list stays as it was, yet the draw is
        // still counted.
        r->PushInt(1);
        ScopedRandom scope(std::move(scripted));
        std::vector<std::string> list{"a", "b"};
        UtilClass::Shuffle(list);
        EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(r->intDraws, 1);
    }
}

TEST(Shuffle, ZeroOrOneElementDrawsNothing) {
    auto scripted = std::make_unique<ScriptedRandom>();
    ScriptedRandom* r = scripted.get();
    ScopedRandom scope(std::move(scripted));
    // With fewer than two elements there is nothing to exchange, so the shuffle must neither index
    // the container nor use up a draw, which would shift the results of later seeded draws.
    std::vector<int> empty;
    UtilClass::Shuffle(empty);
    std::vector<int> one{7};
    UtilClass::Shuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(r->intDraws, 0);
}

TEST(Shuffle, WalksFromTheEndWithShrinkingBounds) {
    auto recording = std::make_unique<RecordingRandom>(std::vector<int>{3, 0, 1});
    RecordingRandom* r = recording.get();
    ScopedRandom scope(std::move(recording));
    std::array<char, 4> digits{'a', 'b', 'c', 'd'};
    UtilClass::Shuffle(digits);
    // k=3 swaps d with itself, k=0 swaps a and c, k=1 swaps b with itself.
    EXPECT_EQ(digits, (std::array<char, 4>{'c', 'b', 'a', 'd'}));
    // The bound is the number of elements still unplaced. It stops at 2 because the last one left
    // has nowhere else to go, so four elements take three draws.
    EXPECT_EQ(r->bounds, (std::vector<int>{4, 3, 2}));
}

TEST(Shuffle, WorksOnDequesAndBuiltInArrays) {
    auto recording = std::make_unique<RecordingRandom>(std::vector<int>{0, 0});
    ScopedRandom scope(std::move(recording));
    std::deque<int> queue{1, 2, 3};
    UtilClass::Shuffle(queue);  // k=0 at n=2: swap 0,2 -> 3 2 1; k=0 at n=1: swap 0,1 -> 2 3 1
    EXPECT_EQ(queue, (std::deque<int>{2, 3, 1}));

    int raw[2] = {5, 6};
    // Installs a new one-entry script for the array, independent of how many draws the deque used.
    // Its 0 swaps the two elements.
    Random::SetShared(std::make_unique<RecordingRandom>(std::vector<int>{0}));
    UtilClass::Shuffle(raw);
    EXPECT_EQ(raw[0], 6);
    EXPECT_EQ(raw[1], 5);
}

TEST(Shuffle, SeededRunsKeepTheElementsAndSwapTwoAboutHalfTheTime) {
    // The fixed seed makes the run repeatable, so the statistical limits below cannot fail by
    // chance from one run to the next.
    ScopedRandom scope(std::make_unique<SeededRandom>(2024));
    std::vector<int> many(20);
    for (int i = 0; i < 20; ++i) many[static_cast<std::size_t>(i)] = i;
    UtilClass::Shuffle(many);
    // Sorting a copy and comparing it with 0 to 19 shows that no element was lost or duplicated,
    // whatever order the shuffle produced.
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);

    int swapped = 0;
    constexpr int kRuns = 4000;
    for (int i = 0; i < kRuns; ++i) {
        // The pair is rebuilt for each run, so a 1 in front means that this shuffle swapped it and
        // not an earlier one.
        std::vector<int> pair{0, 1};
        UtilClass::Shuffle(pair);
        if (pair[0] == 1) ++swapped;
    }
    // Fair odds give 2000 +- 32 (one sigma); the band is about five sigma wide.
    EXPECT_GT(swapped, 1840);
    EXPECT_LT(swapped, 2160);
}

TEST(Shuffle, SameSeedSameOrder) {
    std::vector<int> first{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> second = first;
    Random::Seed(77);
    UtilClass::Shuffle(first);
    // Seeding again restarts the sequence. Without it the second shuffle would continue from where
    // the first left off and could give another order.
    Random::Seed(77);
    UtilClass::Shuffle(second);
    // Clears the shared generator so that later tests do not go on drawing from the seeded one.
    Random::SetShared(nullptr);
    EXPECT_EQ(first, second);
}

TEST(MultiKeyDictionaryTest, IndexingAddsAnEmptyInnerMapButContainsKeyOnlyLooks) {
    MultiKeyDictionary<int, std::string, float> dict;
    EXPECT_FALSE(dict.ContainsKey(1, "a"));
    EXPECT_TRUE(dict.empty());

    // Indexing with a new outer key inserts an empty inner map, as std::map does. size() counts
    // outer keys, so it becomes 1 although no pair is stored and ContainsKey stays false.
    auto& inner = dict[1];
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(dict.size(), 1u);
    EXPECT_FALSE(dict.ContainsKey(1, "a"));

    dict[1]["a"] = 2.5f;
    dict[2]["b"] = 4.0f;
    EXPECT_TRUE(dict.ContainsKey(1, "a"));
    // "b" is stored under 2 only. Both keys must match together, and finding the inner key under
    // another outer key does not count.
    EXPECT_FALSE(dict.ContainsKey(1, "b"));
    EXPECT_FALSE(dict.ContainsKey(3, "a"));
    EXPECT_EQ(dict.size(), 2u);
    EXPECT_FLOAT_EQ(dict[1]["a"], 2.5f);
    // Still 1, since neither the failed lookup of "b" nor reading the existing "a" through
    // indexing added an entry.
    EXPECT_EQ(dict[1].size(), 1u);
}

}  // namespace
