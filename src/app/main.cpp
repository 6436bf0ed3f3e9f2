// carhop: the game. With a display it opens a window; headless (--headless, or no display)
// it steps fixed frames, optionally with the autoplay bot, and prints what happened.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AppOptions.h"
#include "app/GameApp.h"

namespace {
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/carhop";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/carhop";
    return ".carhop";
}

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return (d && *d) || (w && *w) || (v && std::string(v) == "offscreen");
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Carhop: a drive-thru cooking game"};
    AppOptions o;
    o.dataDir = DefaultDataDir();
    o.contentDir = CARHOP_CONTENT_DIR;
    std::string window = "540x960";
    app.add_flag("--headless", o.headless,
                 "Run without a window (default when there is no display)");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play through pointer events");
    app.add_option("--frames", o.frames, "Stop after this many frames")
        ->check(CLI::NonNegativeNumber);
    auto* seedOption = app.add_option("--seed", o.seed, "Seed of the game's random source");
    app.add_option("--data-dir", o.dataDir, "Where progress is saved");
    app.add_option("--content", o.contentDir, "Content directory");
    app.add_option("--scene", o.scene, "First scene to open, relative to the content directory");
    app.add_option("--screenshot", o.screenshot,
                   "Write a PNG of the last frame (see --frames) and exit");
    app.add_option("--window", window, "Window size WxH");
    app.add_flag("--stats", o.stats, "Print frame time, draw calls and triangles at exit");
    app.add_flag("--offline", o.offline, "Behave as if the network were unreachable");
    app.add_option("--levels", o.autoplayLevels, "Levels the bot plays before it stops (headless)")
        ->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    if (std::sscanf(window.c_str(), "%dx%d", &o.windowWidth, &o.windowHeight) != 2 ||
        o.windowWidth < 64 || o.windowHeight < 64 || o.windowWidth > 8192 ||
        o.windowHeight > 8192) {
        std::fprintf(stderr, "--window: expected WxH such as 540x960, got '%s'\n", window.c_str());
        return 2;
    }
    if (!o.screenshot.empty() && !HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!HasDisplay()) o.headless = o.screenshot.empty();
    if (!o.screenshot.empty()) o.headless = false;
    // A person playing gets new customers every time; runs that must repeat keep seed 1.
    if (!seedOption->count() && !o.headless && !o.autoplay && o.screenshot.empty())
        o.seed =
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return RunGame(o);
}
