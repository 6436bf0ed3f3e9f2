/*
 * Checks the local crash reporter: its dependency check, the report left behind by an uncaught
 * exception, and the answer when no report can be written. The fatal case runs in a child process,
 * and the parent then reads the file the child left under XDG_STATE_HOME.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/local/LocalServices.h"

namespace {
std::filesystem::path FreshStateHome() {
    // The death test runs this body again in a child, which must find the same place.
    auto dir = std::filesystem::temp_directory_path() / "carhop-crash-report-test";
    // Only the parent clears old reports; the child leaves the folder alone.
    if (!::testing::internal::InDeathTestChild()) std::filesystem::remove_all(dir);
    return dir;
}

// A named function, because the test looks for this name in the report's backtrace.
[[noreturn]] void ThrowFromTheKitchen() {
    throw std::runtime_error("the fryer caught fire");
}
}  // namespace

TEST(LocalCrashReports, TheDependencyCheckAnswersAvailable) {
    LocalCrashReports reports;
    // Starts at a different status, so Available can only come from the callback, which has to run
    // before CheckDependencies returns.
    DependencyStatus got = DependencyStatus::UnavailableOther;
    reports.CheckDependencies([&](DependencyStatus s) { got = s; });
    EXPECT_EQ(got, DependencyStatus::Available);
    EXPECT_EQ(DependencyStatusName(got), "Available");
    EXPECT_FALSE(reports.UncaughtExceptionsFatal());
}

TEST(LocalCrashReportsDeathTest, AnUncaughtExceptionWritesASymbolisedReportAndItsPath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto home = FreshStateHome();
    setenv("XDG_STATE_HOME", home.c_str(), 1);
    // An exception leaving a thread's function ends in std::terminate, so the join never returns
    // normally.
    EXPECT_DEATH(
        {
            LocalCrashReports reports;
            reports.SetUncaughtExceptionsFatal(true);
            std::thread(ThrowFromTheKitchen).join();
        },
        "the fryer caught fire.*report written to .*/carhop/crash-");
    std::filesystem::path report;
    for (const auto& e : std::filesystem::directory_iterator(home / "carhop")) report = e.path();
    ASSERT_FALSE(report.empty()) << "no report in " << home;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("uncaught exception: the fryer caught fire"), std::string::npos);
    EXPECT_NE(text.str().find("ThrowFromTheKitchen"), std::string::npos)
        << "the backtrace names the function that threw:\n"
        << text.str();
    std::filesystem::remove_all(home);
    unsetenv("XDG_STATE_HOME");
}

TEST(LocalCrashReports, AReportThatCannotBeWrittenSaysSo) {
    setenv("XDG_STATE_HOME", "/proc/no-such-place", 1);
    // Folders can't be created under /proc, so the write fails and the returned path is empty.
    EXPECT_EQ(LocalCrashReports::WriteReport("what", "trace"), "");
    unsetenv("XDG_STATE_HOME");
}
