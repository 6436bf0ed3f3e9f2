/*
 * Keeps one replaceable process-wide clock and turns Unix seconds into local dates, day numbers
 * and short date text. Only LocalDate depends on the device's time zone; the day-number arithmetic
 * and the text reader work on plain year, month and day fields. ParseShortDate moves one cursor
 * through the text with ReadNumber, then checks the numbers against the calendar.
 */
#include "platform/Clock.h"

#include <ctime>

#include <fmt/format.h>

namespace {
std::unique_ptr<Clock>& SharedSlot() {
    static std::unique_ptr<Clock> shared = std::make_unique<SystemClock>();
    return shared;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1..12 because it indexes the table; ParseShortDate checks the month before calling.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1..maxDigits decimal digits at `at`; false when there are none or too many.
bool ReadNumber(std::string_view text, std::size_t& at, int maxDigits, int minDigits, int& out) {
    int digits = 0;
    out = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Stopping at the limit also bounds out: with maxDigits 2, "123" fails at the 3.
        if (++digits > maxDigits) return false;
        out = out * 10 + (text[at] - '0');
        ++at;
    }
    return digits >= minDigits;
}
}  // namespace

Clock& Clock::Shared() {
    return *SharedSlot();
}

std::unique_ptr<Clock> Clock::SetShared(std::unique_ptr<Clock> next) {
    // The slot is empty after this move until the next line refills it, even for a null next, so
    // Shared() can dereference without a check.
    std::unique_ptr<Clock> old = std::move(SharedSlot());
    SharedSlot() = next ? std::move(next) : std::make_unique<SystemClock>();
    return old;
}

std::int64_t SystemClock::Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

CalendarDate Clock::LocalDate(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // A time that cannot be converted yields the default date, 1 January 1970.
    if (!localtime_r(&t, &tm)) return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Civil-from-days and days-from-civil after the well-known era arithmetic: exact for every
// Gregorian date, no table, no time zone.
std::int64_t Clock::DayNumber(const CalendarDate& d) {
    // Years run from March, which puts the leap day last. For 1 January 1970, y is 1969, era 4,
    // yoe 369, mp 10, doy 306 and doe 135080, so the result is 584388 + 135080 - 719468 = 0.
    const std::int64_t y = d.month <= 2 ? d.year - 1 : d.year;
    // Integer division truncates toward zero, so negative years are shifted to round down: y = -1
    // gives era -1 and yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (d.month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CalendarDate Clock::FromDayNumber(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

std::string Clock::ShortDate(std::int64_t unixSeconds) {
    return ShortDate(LocalDate(unixSeconds));
}

std::string Clock::ShortDate(const CalendarDate& d) {
    // fmt's plain "{}" never consults a locale, so the digits are the same everywhere.
    return fmt::format("{}/{}/{}", d.month, d.day, d.year);
}

std::optional<CalendarDate> Clock::ParseShortDate(std::string_view text) {
    std::size_t at = 0;
    CalendarDate d;
    // The end test must come before text[at++], or a text ending after its digits would be read
    // past its end.
    if (!ReadNumber(text, at, 2, 1, d.month) || at >= text.size() || text[at++] != '/')
        return std::nullopt;
    if (!ReadNumber(text, at, 2, 1, d.day) || at >= text.size() || text[at++] != '/')
        return std::nullopt;
    if (!ReadNumber(text, at, 4, 4, d.year) || at != text.size()) return std::nullopt;
    if (d.month < 1 || d.month > 12 || d.year < 1) return std::nullopt;
    if (d.day < 1 || d.day > DaysInMonth(d.year, d.month)) return std::nullopt;
    return d;
}
