/*
 * Checks that the static flags and data path of Application start at their defaults and follow
 * their setters, and that a reset restores those read again afterwards. The fixture resets before
 * and after each test because static state would carry over into the next.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/system/Application.h"

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest() {
        Log::SetConsoleEnabled(false);
        Application::ResetForTests();
    }
    ~ApplicationTest() override { Application::ResetForTests(); }
    LogCapture log;
};

TEST_F(ApplicationTest, FlagsTheAppLoopReads) {
    EXPECT_FALSE(Application::keepScreenAwake());
    Application::SetKeepScreenAwake(true);
    EXPECT_TRUE(Application::keepScreenAwake());

    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());

    EXPECT_TRUE(Application::isFocused());
    Application::SetFocused(false);
    EXPECT_FALSE(Application::isFocused());

    const std::string fallback = Application::persistentDataPath();
    EXPECT_FALSE(fallback.empty());
    // The exact path is compared only when HOME is non-empty and XDG_DATA_HOME is unset: HOME=/h
    // gives /h/.local/share/carhop.
    if (const char* home = getenv("HOME"); home && *home && !getenv("XDG_DATA_HOME")) {
        EXPECT_EQ(fallback, std::string(home) + "/.local/share/carhop");
    }
    Application::SetPersistentDataPath("/tmp/carhop-test-data");
    EXPECT_EQ(Application::persistentDataPath(), "/tmp/carhop-test-data");

    Application::ResetForTests();
    EXPECT_FALSE(Application::keepScreenAwake());
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_EQ(Application::persistentDataPath(), fallback);
}

}  // namespace
