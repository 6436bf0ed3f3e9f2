// Random: the one random source of the game. Every draw in game logic goes through
// Random::Shared() so that a headless run is reproducible from its seed, and tests can
// script the exact values a behaviour will see.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <random>

class Random {
public:
    virtual ~Random() = default;

    // Uniform in [0, 1]; both ends can come up.
    virtual float Value() = 0;
    // Uniform in [0, n); 0 when n <= 0.
    virtual int Int(int n) = 0;

    // Convenience forms built on the two draws above.
    float Range(float minInclusive, float maxInclusive) {
        return minInclusive + (maxInclusive - minInclusive) * Value();
    }
    int Range(int minInclusive, int maxExclusive) {
        return maxExclusive <= minInclusive ? minInclusive
                                            : minInclusive + Int(maxExclusive - minInclusive);
    }

    static Random& Shared();
    // Replaces the shared source (seeded for runs, scripted for tests). Returns the old one.
    static std::unique_ptr<Random> SetShared(std::unique_ptr<Random> next);
    static void Seed(std::uint64_t seed);
};

class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed = 1) : engine(seed) {}
    float Value() override;
    int Int(int n) override;

private:
    std::mt19937_64 engine;
};

// Hands out queued values in order; once a queue is empty it falls back to its default
// (0 for floats, 0 for ints) so a test that under-scripts sees a fixed, obvious value.
class ScriptedRandom final : public Random {
public:
    void PushValue(float v) { values.push_back(v); }
    void PushInt(int v) { ints.push_back(v); }
    float Value() override;
    int Int(int n) override;
    int valueDraws = 0;
    int intDraws = 0;

private:
    std::deque<float> values;
    std::deque<int> ints;
};

// Installs a source for the lifetime of a scope (tests) and restores the previous one.
class ScopedRandom {
public:
    explicit ScopedRandom(std::unique_ptr<Random> r) : previous(Random::SetShared(std::move(r))) {}
    ~ScopedRandom() { Random::SetShared(std::move(previous)); }
    ScopedRandom(const ScopedRandom&) = delete;
    ScopedRandom& operator=(const ScopedRandom&) = delete;

private:
    std::unique_ptr<Random> previous;
};
