// Clock: the device clock, the only wall time game logic may read, and the calendar the game
// keeps its reward days in.
//
// Days are local calendar days (the device's time zone). Dates are written as the game's one
// culture writes them, "M/d/yyyy", and read back by our own reader, so the text round-trips
// whatever C or C++ locale the process runs under; text in any other shape reads as no date.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct CalendarDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    bool operator==(const CalendarDate&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Wall time in whole seconds since the Unix epoch.
    virtual std::int64_t Now() = 0;

    // The local calendar day of a time.
    static CalendarDate LocalDate(std::int64_t unixSeconds);
    // Days since 1 January 1970 on the proleptic Gregorian calendar, and back; the day after
    // a date is FromDayNumber(DayNumber(d) + 1), which no daylight-saving change can skip.
    static std::int64_t DayNumber(const CalendarDate& date);
    static CalendarDate FromDayNumber(std::int64_t days);

    // The culture's short-date text, "M/d/yyyy", of a time's local day or of a date.
    static std::string ShortDate(std::int64_t unixSeconds);
    static std::string ShortDate(const CalendarDate& date);
    // Reads "M/d/yyyy" (one or two digits for month and day, four for the year, nothing
    // around it) naming a real day; anything else is no date.
    static std::optional<CalendarDate> ParseShortDate(std::string_view text);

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
