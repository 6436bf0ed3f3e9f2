#include "app/CommandLine.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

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

// Digits only: no sign, no spaces, no "0x", no exponent, and it must fit.
template <typename T>
bool ReadWhole(const std::string& text, T& out) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// One option that takes a value: the words for what it expects and the check that reads it.
struct ValueOption {
    std::string name;
    std::string expected;
    std::string text;  // as given
    std::function<bool(const std::string&)> read;
};

std::string Shown(const std::string& given) {
    if (given.empty()) return "an empty value";
    if (given.size() > 40) return fmt::format("'{}...'", given.substr(0, 40));
    return fmt::format("'{}'", given);
}

std::string Refusal(const ValueOption& o, const std::string& given) {
    // A missing value makes the parser take the next option as the value.
    if (given.rfind("--", 0) == 0)
        return fmt::format("{}: expected {}, got the option {} (is the value missing?)", o.name,
                           o.expected, given);
    return fmt::format("{}: expected {}, got {}", o.name, o.expected, Shown(given));
}
}  // namespace

CommandLineResult ParseCommandLine(int argc, char** argv, AppOptions& o) {
    CLI::App app{"Carhop: a drive-thru cooking game", "carhop"};
    o.dataDir = DefaultDataDir();
    o.contentDir = CARHOP_CONTENT_DIR;

    std::vector<ValueOption> values;
    values.push_back({"--frames", fmt::format("a whole number of frames from 1 to {}", kMaxFrames),
                      "", [&](const std::string& t) {
                          long long v = 0;
                          if (!ReadWhole(t, v) || v < 1 || v > kMaxFrames) return false;
                          o.frames = static_cast<int>(v);
                          return true;
                      }});
    values.push_back({"--seed", "a whole number from 0 to 18446744073709551615", "",
                      [&](const std::string& t) { return ReadWhole(t, o.seed); }});
    values.push_back({"--levels", fmt::format("a whole number of rounds from 1 to {}", kMaxLevels),
                      "", [&](const std::string& t) {
                          int v = 0;
                          if (!ReadWhole(t, v) || v < 1 || v > kMaxLevels) return false;
                          o.autoplayLevels = v;
                          return true;
                      }});
    values.push_back({"--window",
                      fmt::format("WIDTHxHEIGHT with both from {} to {}, such as 540x960",
                                  kMinWindowSide, kMaxWindowSide),
                      "", [&](const std::string& t) {
                          const auto x = t.find('x');
                          if (x == std::string::npos) return false;
                          int w = 0, h = 0;
                          if (!ReadWhole(t.substr(0, x), w) || !ReadWhole(t.substr(x + 1), h))
                              return false;
                          if (w < kMinWindowSide || w > kMaxWindowSide || h < kMinWindowSide ||
                              h > kMaxWindowSide)
                              return false;
                          o.windowWidth = w;
                          o.windowHeight = h;
                          return true;
                      }});
    auto path = [](std::string& into) {
        return [&into](const std::string& t) {
            if (t.empty()) return false;
            into = t;
            return true;
        };
    };
    values.push_back({"--data-dir", "a folder", "", path(o.dataDir)});
    values.push_back({"--content", "a folder", "", path(o.contentDir)});
    values.push_back({"--scene", "a scene file such as scenes/Main.json", "", path(o.scene)});
    values.push_back({"--screenshot", "a file name such as out.png", "", path(o.screenshot)});

    const char* help[] = {
        "Stop after this many frames (1 to 100000000); headless without the bot: 600",
        "Seed of the game's random source, 0 to 18446744073709551615 (headless runs repeat)",
        "Rounds the bot plays before it stops, 1 to 1000",
        "Window size WxH, each side 64 to 8192 (default 540x960, portrait)",
        "Where progress is saved (default $XDG_DATA_HOME/carhop)",
        "Content directory (default: the repository's content/)",
        "First scene, relative to the content directory (scenes/Main.json)",
        "Write a PNG of frame N (with --frames N) and exit",
    };
    app.add_flag("--headless", o.headless,
                 "Run without a window (the default when there is no display)");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play through pointer events");
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* opt = app.add_option(values[i].name, values[i].text, help[i]);
        opt->type_name(i < 3 ? "N" : i == 3 ? "WxH" : "PATH");
    }
    app.add_flag("--stats", o.stats, "Print frame time, draw calls and triangles at exit");
    app.add_flag("--offline", o.offline, "Behave as if the network were unreachable");
    app.add_flag("--verbose", o.verbose,
                 "Show every log line on the console (the log file always has them)");
    app.footer(fmt::format(
        "Keys: Escape or the window's close button goes back (closes a popup, leaves a level,\n"
        "asks to quit on the main menu); F11 fullscreen; F12 screenshot; F3 frame statistics.\n"
        "Log: {} (every line; the console shows only what needs you).\n",
        "$XDG_STATE_HOME/carhop/carhop.log"));

    // Extras are reported after the values: a value-taking option left without its value eats
    // the next option, and the word after that is only a symptom.
    app.allow_extras(true);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {0, app.help()};
    } catch (const CLI::ArgumentMismatch& e) {
        // "--frames: 1 required N missing": the last word was an option without its value.
        const std::string what = e.what();
        for (const ValueOption& v : values)
            if (what.rfind(v.name + ":", 0) == 0)
                return {2, fmt::format("{}: expected {}, got nothing", v.name, v.expected)};
        return {2, fmt::format("{}; see carhop --help", what)};
    } catch (const CLI::ParseError& e) {
        return {2, fmt::format("{}; see carhop --help", e.what())};
    }

    for (ValueOption& v : values) {
        if (!app.get_option(v.name)->count()) continue;
        if (!v.read(v.text)) return {2, Refusal(v, v.text)};
    }
    if (const std::vector<std::string> rest = app.remaining(); !rest.empty()) {
        const bool option = rest.front().rfind('-', 0) == 0;
        return {
            2, fmt::format("{} {}; see carhop --help",
                           option ? "unknown option" : "unexpected argument", Shown(rest.front()))};
    }

    if (!o.screenshot.empty() && !HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!HasDisplay()) o.headless = o.screenshot.empty();
    if (!o.screenshot.empty()) o.headless = false;
    // A person playing gets new customers every time; runs that must repeat keep seed 1.
    if (!app.get_option("--seed")->count() && !o.headless && !o.autoplay && o.screenshot.empty())
        o.seed =
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return {};
}
