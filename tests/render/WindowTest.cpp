// The window's event translation, fed with SDL events pushed into its queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "DriverLeaks.h"
#include "render/Window.h"

namespace {
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only a default: a driver already set in the environment is kept.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.hidden = true;
        options.width = 320;
        options.height = 480;
        window = IgnoringDriverLeaks([&] { return Window::Create(options, &reason); });
        if (!window) GTEST_SKIP() << "no video device: " << reason;
        window->PollEvents(events);  // drop whatever opening the window queued
    }

    // Queues a button press or release as SDL would. The window sees it at the next PollEvents, so
    // a test can line up a whole gesture first.
    void PushMouse(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Only the scancode is filled in, so the translation has to go by the key's position and not
    // by its symbol.
    void PushKey(SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    // The two data values are the new width and height for a size change; focus events leave them
    // at 0.
    void PushWindow(Uint8 event, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = a;
        e.window.data2 = b;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<Window> window;
    // Each PollEvents replaces the contents, so counts and indices in the tests refer to the
    // latest poll alone.
    std::vector<WindowEvent> events;
    std::string reason;
};

TEST_F(WindowTest, OpensAtTheAskedSizeWithAContext) {
    EXPECT_EQ(window->Size(), glm::ivec2(320, 480));
    // The drawable is measured in pixels and may exceed the window size on a high-density display,
    // hence no exact match.
    EXPECT_GE(window->DrawableSize().x, 320);
}

TEST_F(WindowTest, LeftButtonIsTouchAndOtherButtonsAreIgnored) {
    PushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    // The right button goes down and up in the middle of the left button's drag; neither may start
    // a touch or end the one in progress. Five events go in and three come out.
    PushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 15;
    move.motion.y = 25;
    move.motion.state = SDL_BUTTON_LMASK;
    SDL_PushEvent(&move);
    PushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 30, 40);
    PushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 16, 26);
    window->PollEvents(events);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, WindowEvent::PointerDown);
    EXPECT_EQ(events[0].x, 10.0f);
    EXPECT_EQ(events[0].y, 20.0f);
    EXPECT_EQ(events[1].type, WindowEvent::PointerMove);
    EXPECT_EQ(events[1].x, 15.0f);
    EXPECT_EQ(events[2].type, WindowEvent::PointerUp);
    EXPECT_EQ(events[2].y, 26.0f);
}

TEST_F(WindowTest, ADragReleasedOutsideTheWindowIsARelease) {
    PushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    SDL_Event out{};
    out.type = SDL_MOUSEMOTION;
    out.motion.x = -40;  // held and dragged past the left edge
    out.motion.y = 210;
    out.motion.state = SDL_BUTTON_LMASK;
    SDL_PushEvent(&out);
    PushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -60, 215);  // released out there
    window->PollEvents(events);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].type, WindowEvent::PointerMove);
    // Positions outside the window are passed on as they are, not clamped to its edge.
    EXPECT_EQ(events[1].x, -40.0f);
    EXPECT_EQ(events[2].type, WindowEvent::PointerUp);
    EXPECT_EQ(events[2].x, -60.0f);

    // The release itself never arrives (the system kept it): the next movement without the
    // button is where it ended.
    PushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    SDL_Event back{};
    back.type = SDL_MOUSEMOTION;
    back.motion.x = 5;
    back.motion.y = 300;
    // No button is held any more, although no release was seen.
    back.motion.state = 0;
    SDL_PushEvent(&back);
    // The same movement twice: the first yields a release at x 5 followed by a move, the second
    // only a move. With the press that makes four events from three.
    SDL_PushEvent(&back);
    window->PollEvents(events);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, WindowEvent::PointerDown);
    EXPECT_EQ(events[1].type, WindowEvent::PointerUp);
    EXPECT_EQ(events[1].x, 5.0f);
    EXPECT_EQ(events[2].type, WindowEvent::PointerMove);
    EXPECT_EQ(events[3].type, WindowEvent::PointerMove) << "one release, not one per move";
}

TEST_F(WindowTest, KeysAndWindowChangesBecomeAppEvents) {
    PushKey(SDL_SCANCODE_ESCAPE);
    PushKey(SDL_SCANCODE_ESCAPE, true);  // key repeat must not send Back twice
    PushKey(SDL_SCANCODE_AC_BACK);
    PushKey(SDL_SCANCODE_F12);
    PushKey(SDL_SCANCODE_F3);
    // A key with no meaning to the app, which must produce nothing.
    PushKey(SDL_SCANCODE_A);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window->PollEvents(events);
    // Ten events were pushed and eight are expected, in the same order: the repeated Escape and
    // the letter A drop out.
    const WindowEvent::Type expected[] = {WindowEvent::Back,       WindowEvent::Back,
                                          WindowEvent::Screenshot, WindowEvent::ToggleStats,
                                          WindowEvent::FocusLost,  WindowEvent::FocusGained,
                                          WindowEvent::Resized,    WindowEvent::Quit};
    // Fatal on a mismatch, since the loop below indexes expected by the position in events.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].type, expected[i]) << i;
    EXPECT_EQ(events[6].width, 600);
    EXPECT_EQ(events[6].height, 800);
    // The first poll drained the queue, so a second one must leave the list empty instead of
    // holding old events.
    window->PollEvents(events);
    EXPECT_TRUE(events.empty());
}

TEST_F(WindowTest, TheScreenSaverFollowsTheWish) {
    // The order covers a change in both directions as well as the same wish given twice in a row.
    for (bool allowed : {false, true, false, false, true}) {
        window->SetScreenSaverAllowed(allowed);
        EXPECT_EQ(window->ScreenSaverAllowed(), allowed);
    }
}

TEST(WindowCreate, NoVideoDeviceIsAnErrorNotACrash) {
    const char* old = getenv("SDL_VIDEODRIVER");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string saved = old ? old : "";
    // The 1 overwrites whatever is set, unlike in the fixture, because this test needs the bad
    // name to take effect.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    const auto window = IgnoringDriverLeaks([&] { return Window::Create({}, &error); });
    // Put back before the checks, so that later tests in the process find the environment as it
    // was. A variable that was not set is removed, which is not the same as setting it to an empty
    // string.
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(error.find("no video device"), std::string::npos) << error;
}
}  // namespace
