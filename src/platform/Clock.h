// Clock: the device clock, the only wall time game logic may read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Clock {
public:
    virtual ~Clock() = default;
    // Local wall time in whole seconds since the Unix epoch.
    virtual std::int64_t Now() = 0;
    // The culture's short-date text of a time, as "M/d/yyyy" (the game's one culture).
    static std::string ShortDate(std::int64_t unixSeconds);

    static Clock& Shared();
    static std::unique_ptr<Clock> SetShared(std::unique_ptr<Clock> next);
};

class SystemClock final : public Clock {
public:
    std::int64_t Now() override;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(std::int64_t start = 1'700'000'000) : now(start) {}
    std::int64_t Now() override { return now; }
    void Advance(std::int64_t seconds) { now += seconds; }
    std::int64_t now;
};
