// Window: the desktop window and its OpenGL 3.3 core context, and the one place SDL events are
// read. The rest of the app sees plain WindowEvent values, so input code never touches SDL.
//
// - Create() never crashes: without a video device (no display, no EGL) it returns null and
//   says why. Set SDL_VIDEODRIVER=offscreen for headless rendering through EGL.
// - Vsync is asked for and silently dropped when the driver refuses it.
// - Multisampling is asked for and dropped when the driver has no such pixel format.
// - Pointer positions are window pixels with the origin at the top-left, the same space as
//   RenderFrame's UI rectangles; the left mouse button (or a finger) stands in for touch.
// - A press that leaves the window is still the same finger: the window keeps the mouse while
//   the button is down, so moves and the release outside arrive with coordinates outside the
//   window. Where the system does not let it (or the release got lost), the first movement
//   seen without the button down is reported as the release, where it happened.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct SDL_Window;

struct WindowOptions {
    std::string title = "Carhop";
    // The desktop entry's id: the window's class (X11) and app id (Wayland), which is how a
    // dock puts the window under the menu entry's icon.
    std::string appId = "carhop";
    std::string iconFile;  // PNG of the window's icon; none when empty or unreadable
    int width = 540;       // window pixels; portrait like a phone
    int height = 960;
    bool resizable = true;
    bool hidden = false;  // no visible window (tests, screenshots)
    bool vsync = true;
    // 0 for none; falls back to none when unsupported. The Renderer multisamples into its own
    // target when its quality asks for it, so the game opens its window without.
    int msaaSamples = 0;
};

struct WindowEvent {
    enum Type {
        PointerDown,
        PointerUp,
        PointerMove,
        Back,              // Escape or a device back key
        CloseRequested,    // the window's close button: a back press, or yes to "Quit?"
        ToggleFullscreen,  // F11
        Screenshot,        // F12
        ToggleStats,       // F3
        Quit,              // asked to end (a signal, the session closing): quit at once
        FocusLost,
        FocusGained,
        Resized,  // width/height hold the new window size
    } type = PointerMove;
    float x = 0.0f;  // pointer events: window pixels, top-left origin
    float y = 0.0f;
    int width = 0;  // Resized only
    int height = 0;
};

class Window {
public:
    // Opens the window and makes its GL context current. Null (and *error set, if given) when
    // there is no video device or no GL 3.3 core context.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Appends the events that arrived since the last call to out (out is cleared first).
    void PollEvents(std::vector<WindowEvent>& out);
    void Swap();

    glm::ivec2 Size() const;          // window pixels (the UI space)
    glm::ivec2 DrawableSize() const;  // framebuffer pixels; larger on high-DPI screens
    bool VsyncEnabled() const { return vsync; }
    int MsaaSamples() const { return msaaSamples; }
    void Show();
    void Hide();
    void SetTitle(const std::string& title);
    // Desktop-sized fullscreen and back; the UI follows the new size like any resize.
    void ToggleFullscreen();
    // Phones keep the screen on while the game asks; on the desktop that is the screen saver.
    // Cheap to call every frame: SDL is only told when the wish changes.
    void SetScreenSaverAllowed(bool allowed);
    bool ScreenSaverAllowed() const;
    SDL_Window* NativeHandle() const { return window; }

private:
    Window() = default;
    void SetIcon(const std::string& file);

    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    bool vsync = false;
    int msaaSamples = 0;
    int screenSaverAllowed = -1;  // unknown until first set
    bool leftHeld = false;        // a PointerDown was reported and its PointerUp not yet
};
