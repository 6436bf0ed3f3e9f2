/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's event queue into a short
 * list of WindowEvents for the caller. Creation runs in a fixed order: hints and environment
 * first, then the video subsystem, the window and its context, and last the settings that need
 * that context to be current. The other methods act on the window handle stored there, so they
 * depend on a successful Create. Two pieces of state outlive a call: whether the left button is
 * held, which PollEvents carries from one drain to the next, and the last screen saver request.
 */
#include "render/Window.h"

#include <cstdlib>

#include <SDL.h>
#include <fmt/format.h>
#include <stb_image.h>

#include "engine/core/Log.h"

namespace {
// Callers may pass a null error when they don't want the message.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// These attributes only affect windows and contexts created afterwards, so this runs before each
// SDL_CreateWindow. The reset keeps values from a refused attempt out of the next one.
void RequestContext(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}
}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    // Closing the window is a back press for the game to answer, not the end of the process:
    // without this SDL turns the last window's close into a quit request of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A drag that strays past the window's edge keeps reporting to us until the release.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // SDL reads the class from the environment when video starts; one the player set wins.
    setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
    SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());  // the sound server's name for us
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetError(error, fmt::format("no video device: {}", SDL_GetError()));
        return nullptr;
    }
    // From here on an early return runs the destructor, which balances the SDL_InitSubSystem
    // above; the failed init before it returns with nothing to undo.
    std::unique_ptr<Window> self(new Window());

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // A zero or negative size falls back to a 540 by 960 portrait window, each side on its own.
    const int width = options.width > 0 ? options.width : 540;
    const int height = options.height > 0 ? options.height : 960;

    // Multisampled formats are the first thing a driver refuses, so try with and without.
    std::string lastError;
    const int wanted = options.msaaSamples > 0 ? options.msaaSamples : 0;
    // Asking for 4 samples gives the attempts 4 then 0; asking for 0 or less runs the loop once,
    // since a second pass would repeat the same request.
    const int attempts[2] = {wanted, 0};
    for (int i = 0; i < (wanted > 0 ? 2 : 1); ++i) {
        const int samples = attempts[i];
        RequestContext(samples);
        self->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!self->window) {
            lastError = fmt::format("cannot open a window: {}", SDL_GetError());
            continue;
        }
        self->context = SDL_GL_CreateContext(self->window);
        if (!self->context) {
            lastError = fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError());
            // The pixel format belongs to the window, so a retry with other samples needs a new
            // one. Clearing the pointer keeps the destructor from destroying this window again if
            // the retry fails too.
            SDL_DestroyWindow(self->window);
            self->window = nullptr;
            continue;
        }
        self->msaaSamples = samples;
        break;
    }
    if (!self->context) {
        // With two failed attempts, the message is the one from the last, without multisampling.
        SetError(error, lastError);
        return nullptr;  // the destructor releases the video subsystem
    }
    SDL_GL_MakeCurrent(self->window, self->context);
    if (!options.iconFile.empty()) self->SetIcon(options.iconFile);
    // The driver may grant a different sample count than requested, so the real one is read back
    // from the current context. If the query fails, the requested count stands.
    int samplesGot = 0;
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samplesGot) == 0)
        self->msaaSamples = samplesGot;
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    if (options.vsync) {
        // Adaptive first (tears instead of stalling when late), then plain; either may be
        // refused, in which case the frame loop simply runs unthrottled.
        self->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    return self;
}

// A missing or unreadable icon is only logged, so it never stops the window from opening. Asking
// stb_image for 4 channels gives RGBA whatever the file holds, matching the surface format below.
void Window::SetIcon(const std::string& file) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        Log::Warning(fmt::format("Window: no icon from {} ({})", file, stbi_failure_reason()));
        return;
    }
    // The surface borrows the pixels instead of copying them, so they are freed only after it is
    // gone. The pitch is bytes per row: an icon 64 wide has rows of 256.
    if (SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, s);  // SDL keeps its own copy
        SDL_FreeSurface(s);
    }
    stbi_image_free(pixels);
}

// Teardown reverses creation: context, window, subsystem. The null checks cover a Create that gave
// up halfway.
Window::~Window() {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Replaces the contents of out with everything queued since the last call, in order.
void Window::PollEvents(std::vector<WindowEvent>& out) {
    out.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        WindowEvent w;
        switch (e.type) {
            case SDL_QUIT:
                w.type = WindowEvent::Quit;
                out.push_back(w);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                w.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::PointerDown
                                                       : WindowEvent::PointerUp;
                w.x = static_cast<float>(e.button.x);
                w.y = static_cast<float>(e.button.y);
                leftHeld = e.type == SDL_MOUSEBUTTONDOWN;
                out.push_back(w);
                break;
            case SDL_MOUSEMOTION:
                if (leftHeld && (e.motion.state & SDL_BUTTON_LMASK) == 0) {
                    // The button came up where we could not see it: that was the release.
                    w.type = WindowEvent::PointerUp;
                    w.x = static_cast<float>(e.motion.x);
                    w.y = static_cast<float>(e.motion.y);
                    out.push_back(w);
                    leftHeld = false;
                }
                // push_back stored a copy, so w can be reused here; the release found above
                // reaches the caller before this move.
                w.type = WindowEvent::PointerMove;
                w.x = static_cast<float>(e.motion.x);
                w.y = static_cast<float>(e.motion.y);
                out.push_back(w);
                break;
            case SDL_KEYDOWN:
                // Auto-repeat is dropped, so holding F11 toggles fullscreen once.
                if (e.key.repeat) break;
                switch (e.key.keysym.scancode) {
                    case SDL_SCANCODE_ESCAPE:
                    case SDL_SCANCODE_AC_BACK:
                        w.type = WindowEvent::Back;
                        break;
                    case SDL_SCANCODE_F12:
                        w.type = WindowEvent::Screenshot;
                        break;
                    case SDL_SCANCODE_F3:
                        w.type = WindowEvent::ToggleStats;
                        break;
                    case SDL_SCANCODE_F11:
                        w.type = WindowEvent::ToggleFullscreen;
                        break;
                    default:
                        // This continues the polling loop; a break would leave only the inner
                        // switch and push an event with no type chosen. The window event switch
                        // below relies on the same thing.
                        continue;
                }
                out.push_back(w);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        w.type = WindowEvent::CloseRequested;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        w.type = WindowEvent::FocusLost;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        w.type = WindowEvent::FocusGained;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // SDL sends this for size changes made by the program as well as by the
                        // user. The size is in window units; DrawableSize gives the framebuffer's.
                        w.type = WindowEvent::Resized;
                        w.width = e.window.data1;
                        w.height = e.window.data2;
                        break;
                    default:
                        continue;
                }
                out.push_back(w);
                break;
            default:
                break;
        }
    }
}

void Window::ToggleFullscreen() {
    // The desktop fullscreen flag includes the plain fullscreen bit, so this test is true in
    // either mode. Asking SDL avoids a stored copy that could go stale.
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning(fmt::format("Fullscreen refused: {}", SDL_GetError()));
}

void Window::Swap() {
    SDL_GL_SwapWindow(window);
}

glm::ivec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

// Framebuffer pixels, which can exceed Size on high-DPI displays: at a scale of 2, a 540 by 960
// window has a 1080 by 1920 drawable.
glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

void Window::Show() {
    SDL_ShowWindow(window);
}
void Window::Hide() {
    SDL_HideWindow(window);
}
void Window::SetScreenSaverAllowed(bool allowed) {
    // Repeating the last request returns before reaching SDL, so calling this every frame is
    // cheap.
    if (screenSaverAllowed == static_cast<int>(allowed)) return;
    screenSaverAllowed = allowed;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// Reports SDL's own state, not the remembered request.
bool Window::ScreenSaverAllowed() const {
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window, title.c_str());
}
