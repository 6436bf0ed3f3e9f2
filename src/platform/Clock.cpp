#include "platform/Clock.h"

#include <ctime>

#include <fmt/format.h>

namespace {
std::unique_ptr<Clock>& SharedSlot() {
    static std::unique_ptr<Clock> shared = std::make_unique<SystemClock>();
    return shared;
}
}  // namespace

Clock& Clock::Shared() {
    return *SharedSlot();
}

std::unique_ptr<Clock> Clock::SetShared(std::unique_ptr<Clock> next) {
    std::unique_ptr<Clock> old = std::move(SharedSlot());
    SharedSlot() = next ? std::move(next) : std::make_unique<SystemClock>();
    return old;
}

std::int64_t SystemClock::Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string Clock::ShortDate(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{}/{}/{}", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
}
