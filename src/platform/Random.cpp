/*
 * Holds the shared random source, a SeededRandom with seed 1 until another is installed, and
 * implements the seeded and the scripted draws. Installing a source hands the old one to the
 * caller, and a null source brings back seed 1.
 */
#include "platform/Random.h"

#include <algorithm>

namespace {
std::unique_ptr<Random>& SharedSlot() {
    static std::unique_ptr<Random> shared = std::make_unique<SeededRandom>(1);
    return shared;
}
}  // namespace

Random& Random::Shared() {
    return *SharedSlot();
}

std::unique_ptr<Random> Random::SetShared(std::unique_ptr<Random> next) {
    std::unique_ptr<Random> old = std::move(SharedSlot());
    SharedSlot() = next ? std::move(next) : std::make_unique<SeededRandom>(1);
    return old;
}

void Random::Seed(std::uint64_t seed) {
    // The returned old source is dropped here, so a reference taken earlier from Shared() dangles
    // after seeding.
    SetShared(std::make_unique<SeededRandom>(seed));
}

float SeededRandom::Value() {
    // 24 bits over 2^24 - 1 so that both 0 and 1 are reachable and every step is exact in float.
    constexpr std::uint64_t kMax = (1u << 24) - 1;
    return static_cast<float>(engine() >> 40) / static_cast<float>(kMax);
}

int SeededRandom::Int(int n) {
    if (n <= 0) return 0;
    // Rejection keeps the draw unbiased and the same on every standard library.
    const std::uint64_t range = static_cast<std::uint64_t>(n);
    // The largest multiple of range that fits: for n = 10 the top 6 values are redrawn, leaving
    // each remainder equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t x;
    do {
        x = engine();
    } while (x >= limit);
    return static_cast<int>(x % range);
}

float ScriptedRandom::Value() {
    ++valueDraws;
    if (values.empty()) return 0.0f;
    float v = values.front();
    values.pop_front();
    return std::clamp(v, 0.0f, 1.0f);
}

int ScriptedRandom::Int(int n) {
    ++intDraws;
    // With n <= 0 the draw is counted but the queue keeps its front value.
    if (ints.empty() || n <= 0) return 0;
    int v = ints.front();
    ints.pop_front();
    return std::clamp(v, 0, n - 1);
}
