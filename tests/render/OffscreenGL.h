// A hidden offscreen window and its renderer, opened once per test suite by the render tests
// and the screenshot tests. Both stay null, with the reason, on a machine without GL; the
// suites then skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DriverLeaks.h"
#include "render/Renderer.h"
#include "render/Window.h"

inline void OpenOffscreenGL(int width, int height, Window*& window, Renderer*& renderer,
                            std::string& reason) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    IgnoringDriverLeaks([&] {
        window = Window::Create(options, &reason).release();
        if (window) renderer = Renderer::Create({}, &reason).release();
        return 0;
    });
}

inline void CloseOffscreenGL(Window*& window, Renderer*& renderer) {
    delete renderer;
    renderer = nullptr;
    delete window;
    window = nullptr;
}

// A suite whose tests draw into one hidden W x H window, opened for the suite; every test skips
// on a machine without GL. A suite's own SetUp calls this one first and returns when skipped.
template <int W, int H>
class OffscreenSuite : public ::testing::Test {
protected:
    static constexpr int kW = W, kH = H;
    static inline Window* window = nullptr;
    static inline Renderer* renderer = nullptr;
    static inline std::string reason;

    static void SetUpTestSuite() { OpenOffscreenGL(W, H, window, renderer, reason); }
    static void TearDownTestSuite() { CloseOffscreenGL(window, renderer); }
    void SetUp() override {
        if (!window || !renderer) GTEST_SKIP() << "no GL context: " << reason;
    }
};
