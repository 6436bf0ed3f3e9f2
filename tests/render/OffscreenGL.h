// A hidden offscreen window and its renderer, opened once per test suite by the render tests
// and the screenshot tests. Both stay null, with the reason, on a machine without GL; the
// suites then skip.
#pragma once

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
