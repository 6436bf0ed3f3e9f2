/*
 * Turns argv into AppOptions in stages: defaults go in first, CLI11 then splits the words and
 * keeps each value as raw text, and the table of value options checks that text and stores it.
 * Leftover words are judged after that, and the run mode and seed are settled last, since they
 * depend on several options together. The first problem ends the work with status 2 and one line
 * of text, so values are worded and range-checked here and not by CLI11.
 */
#include "app/CommandLine.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <type_traits>
#include <vector>

#include "render/RenderQuality.h"

namespace {
// A variable that is set but empty counts as unset, so it can't yield a path starting at the root.
// With neither variable the folder is relative to the working directory.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/carhop";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/carhop";
    return ".carhop";
}

// The offscreen driver counts as a display because a window can be made on it. ParseCommandLine
// relies on this when it selects that driver and then asks again.
bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return (d && *d) || (w && *w) || (v && std::string(v) == "offscreen");
}

// Digits only: no sign, no spaces, no "0x", no exponent, and it must fit.
template <typename T>
bool ReadWhole(const std::string& text, T& out) {
    // Twenty digits is the length of 18446744073709551615, the largest 64-bit value. Leading zeros
    // count towards the length too.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // The length test alone doesn't prove a fit: 18446744073709551616 also has twenty digits, and
    // from_chars reports it as out of range and leaves out untouched.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// One option that takes a value: how --help shows it, the words for what it expects and the
// check that reads it into the options.
struct ValueOption {
    std::string name;
    std::string type;  // N, WxH or PATH in --help
    std::string help;
    std::string expected;
    std::function<bool(const std::string&)> read;
    std::string text = {};  // as given; CLI11 writes it, so the list must not move once bound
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

// On a refusal the options may already be partly changed, as flags are written during the parse
// and values one at a time after it. Use them only when exitStatus is unset.
CommandLineResult ParseCommandLine(int argc, char** argv, AppOptions& o) {
    CLI::App app{"Carhop: a drive-thru cooking game", "carhop"};
    // Set before the parse, since a reader runs only for an option that was given; otherwise these
    // defaults stand.
    o.dataDir = DefaultDataDir();
    o.contentDir = CARHOP_CONTENT_DIR;

    // Reads into a long long first, so a number too big for the target field is refused before the
    // cast could wrap it. With --levels 1001, v becomes 1001, exceeds kMaxLevels and leaves the
    // field as it was.
    const auto inRange = [](const std::string& t, long long lo, long long hi, auto& into) {
        long long v = 0;
        if (!ReadWhole(t, v) || v < lo || v > hi) return false;
        into = static_cast<std::remove_reference_t<decltype(into)>>(v);
        return true;
    };
    // Refuses only empty text; whether the path exists isn't tested here. The returned reader
    // keeps a reference to the field, so it must not outlive the options.
    const auto path = [](std::string& into) {
        return [&into](const std::string& t) {
            if (t.empty()) return false;
            into = t;
            return true;
        };
    };
    std::vector<ValueOption> values = {
        {"--frames", "N",
         fmt::format("Stop after this many frames, 1 to {} (headless without the bot: {})",
                     kMaxFrames, kHeadlessFrames),
         fmt::format("a whole number of frames from 1 to {}", kMaxFrames),
         [&](const std::string& t) { return inRange(t, 1, kMaxFrames, o.frames); }},
        {"--seed", "N",
         "Seed of the game's random source, 0 to 18446744073709551615 (headless runs repeat)",
         "a whole number from 0 to 18446744073709551615",
         [&](const std::string& t) { return ReadWhole(t, o.seed); }},
        {"--levels", "N", fmt::format("Rounds the bot plays before it stops, 1 to {}", kMaxLevels),
         fmt::format("a whole number of rounds from 1 to {}", kMaxLevels),
         [&](const std::string& t) { return inRange(t, 1, kMaxLevels, o.autoplayLevels); }},
        {"--window", "WxH",
         fmt::format("Window size, each side {} to {} (default 540x960, portrait)", kMinWindowSide,
                     kMaxWindowSide),
         fmt::format("WIDTHxHEIGHT with both from {} to {}, such as 540x960", kMinWindowSide,
                     kMaxWindowSide),
         [&](const std::string& t) {
             // Splits at the first x, so 540x960x2 leaves "960x2" for the height and fails the
             // digit check, as does a missing side. The width may be stored before the height is
             // refused.
             const auto x = t.find('x');
             return x != std::string::npos &&
                    inRange(t.substr(0, x), kMinWindowSide, kMaxWindowSide, o.windowWidth) &&
                    inRange(t.substr(x + 1), kMinWindowSide, kMaxWindowSide, o.windowHeight);
         }},
        {"--data-dir", "PATH", "Where progress is saved (default $XDG_DATA_HOME/carhop)",
         "a folder", path(o.dataDir)},
        {"--content", "PATH", "Content directory (default: the repository's content/)", "a folder",
         path(o.contentDir)},
        {"--scene", "PATH", "First scene, relative to the content directory (scenes/Main.json)",
         "a scene file such as scenes/Main.json", path(o.scene)},
        {"--screenshot", "PATH", "Write a PNG of frame N (with --frames N) and exit",
         "a file name such as out.png", path(o.screenshot)},
        {"--quality", "Q",
         "Rendering: auto (low on a software renderer, the default), low or high; remembered",
         "auto, low or high",
         [&](const std::string& t) {
             const auto q = ParseRenderQuality(t);
             if (q) o.quality = RenderQualityName(*q);
             return q.has_value();
         }},
    };

    app.add_flag("--headless", o.headless,
                 "Run without a window (the default when there is no display)");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play through pointer events");
    // Bound by reference, because CLI11 writes into v.text later, during the parse; a loop copy
    // would be gone by then.
    for (ValueOption& v : values) app.add_option(v.name, v.text, v.help)->type_name(v.type);
    app.add_flag("--stats", o.stats, "Print frame time, draw calls and triangles at exit");
    app.add_flag("--offline", o.offline, "Behave as if the network were unreachable");
    app.add_flag("--debug", o.debug,
                 "Show the debug panel: 1000 coins at a press, the level set from a field");
    app.add_flag("--post-due-reminders", o.postDueReminders,
                 "Post the come-back reminders that fell due since the last run, then exit\n"
                 "(for a timer of your own; see the README)");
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
    // CallForHelp and ArgumentMismatch both derive from ParseError, so the general handler has to
    // come last or it would take help for an error.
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
        // Asks the parser whether the option was given, as empty text could mean either absent or
        // given empty. Faults are reported in table order, not in the order typed.
        if (!app.get_option(v.name)->count()) continue;
        if (!v.read(v.text)) return {2, Refusal(v, v.text)};
    }
    // For "--frames --seed 5" the loop above has already refused --frames, so the stray 5 is never
    // blamed. Only the first leftover is named.
    if (const std::vector<std::string> rest = app.remaining(); !rest.empty()) {
        const bool option = rest.front().rfind('-', 0) == 0;
        return {
            2, fmt::format("{} {}; see carhop --help",
                           option ? "unknown option" : "unexpected argument", Shown(rest.front()))};
    }

    // Must come before the next HasDisplay call: a screenshot without a display switches to the
    // offscreen driver, which then counts as a display. Without a screenshot nothing is set and
    // the run turns headless.
    if (!o.screenshot.empty() && !HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!HasDisplay()) o.headless = o.screenshot.empty();
    // A screenshot overrides even an explicit --headless, since the headless run draws nothing
    // that could be saved.
    if (!o.screenshot.empty()) o.headless = false;
    // A person playing gets new customers every time; runs that must repeat keep seed 1.
    if (!app.get_option("--seed")->count() && !o.headless && !o.autoplay && o.screenshot.empty())
        o.seed =
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return {};
}
