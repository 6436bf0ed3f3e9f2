/*
 * Turns the command line into an AppOptions and an optional exit status, and writes the man page
 * from the same option table. OptionTable first fills in the default folders, then registers flags
 * that CLI11 writes straight into AppOptions and value options that it stores as plain text.
 * ParseCommandLine parses, answers help and version, runs each given value through its own reader,
 * reports leftovers, checks the content on disk and last settles headless mode and seed. That
 * order decides which of several mistakes is reported. ManPage builds the table on a throwaway
 * AppOptions and parses nothing.
 */
#include "app/CommandLine.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <type_traits>
#include <vector>

#include "app/BuildInfo.h"
#include "app/InstallPaths.h"
#include "render/RenderQuality.h"

namespace {
// A variable that is set but empty counts as unset, so an empty XDG_DATA_HOME falls through to
// HOME. With neither, the folder is relative to the working directory.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/carhop";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/carhop";
    return ".carhop";
}

// Looks at the environment alone and opens no connection, so a stale DISPLAY still counts. The
// offscreen driver counts too, which ParseCommandLine relies on after choosing it for a
// screenshot.
bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return (d && *d) || (w && *w) || (v && std::string(v) == "offscreen");
}

// Digits only: no sign, no spaces, no "0x", no exponent, and it must fit.
template <typename T>
bool ReadWhole(const std::string& text, T& out) {
    // 20 is the digit count of 18446744073709551615, the largest 64-bit seed. Leading zeros count
    // towards it: "007" reads as 7, but 21 zeros are refused.
    if (text.empty() || text.size() > 20) return false;
    // from_chars alone would take "-5" for a signed type, so the sign has to be caught here.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Overflow comes back as an error instead of wrapping: 18446744073709551616 has 20 digits and
    // passes the length test, but fails here for a 64-bit seed.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// One option that takes a value: how --help shows it, the words for what it expects and the
// check that reads it into the options.
struct ValueOption {
    std::string name;
    std::string type;  // N, WxH or PATH in --help
    std::string help;
    // Completes the sentence "expected ..." in a refusal, so it is a noun phrase without a full
    // stop.
    std::string expected;
    // Returns false to refuse the text; the caller then words the message from name and expected.
    std::function<bool(const std::string&)> read;
    std::string text = {};  // as given; CLI11 writes it, so the list must not move once bound
};

// Cuts long input so that a refusal stays one short line: 41 characters show as the first 40 and
// three dots.
std::string Shown(const std::string& given) {
    if (given.empty()) return "an empty value";
    if (given.size() > 40) return fmt::format("'{}...'", given.substr(0, 40));
    return fmt::format("'{}'", given);
}

// Looks for two dashes, so "--frames --seed" gets the hint about a missing value while "--frames
// -5" is reported as an ordinary bad value.
std::string Refusal(const ValueOption& o, const std::string& given) {
    // A missing value makes the parser take the next option as the value.
    if (given.rfind("--", 0) == 0)
        return fmt::format("{}: expected {}, got the option {} (is the value missing?)", o.name,
                           o.expected, given);
    return fmt::format("{}: expected {}, got {}", o.name, o.expected, Shown(given));
}

// --content must be a folder holding the game's content and --scene a file in it; named by
// the option they came from, as every other refusal of the command line is.
std::string ContentFault(const AppOptions& o) {
    namespace fs = std::filesystem;
    // Passing an error code makes the checks below answer false instead of throwing, so a folder
    // that may not be read ends in a refusal like one that does not exist. The code itself is not
    // looked at.
    std::error_code ec;
    if (!fs::is_directory(o.contentDir, ec))
        return fmt::format("--content: {} is not a folder", Shown(o.contentDir));
    if (!fs::is_regular_file(fs::path(o.contentDir) / "levels.json", ec))
        return fmt::format("--content: {} holds no levels.json; is it the game's content folder?",
                           Shown(o.contentDir));
    // A relative scene is looked up in the content folder, not the working directory:
    // scenes/Main.json means contentDir/scenes/Main.json.
    const fs::path scene =
        fs::path(o.scene).is_absolute() ? fs::path(o.scene) : fs::path(o.contentDir) / o.scene;
    if (fs::is_directory(scene, ec))
        return fmt::format("--scene: {} is a folder, expected a file", Shown(o.scene));
    if (!fs::is_regular_file(scene, ec))
        return fmt::format("--scene: no scene {} in the content folder {}", Shown(o.scene),
                           o.contentDir);
    // Unlike the scene, a recording's relative path counts from the working directory. An empty
    // path means no replay was asked for.
    if (!o.replay.empty() && fs::is_directory(o.replay, ec))
        return fmt::format("--replay: {} is a folder, expected a file", Shown(o.replay));
    if (!o.replay.empty() && !fs::is_regular_file(o.replay, ec))
        return fmt::format("--replay: {} cannot be read", Shown(o.replay));
    // Empty means no fault was found; the caller tests for just that.
    return {};
}

// The keys a window answers, for --help's footer and the man page.
struct KeyHelp {
    // Padded to eight columns in the footer of --help, so a longer name would push its text out of
    // line.
    const char* key;
    // A newline here starts an indented line in --help and becomes a space in the man page.
    const char* what;
};
constexpr KeyHelp kKeys[] = {
    {"Escape",
     "one step back: closes a popup, leaves a level, asks to quit on the main menu\n"
     "(the window's close button does the same)"},
    {"F11", "fullscreen and back"},
    {"F12", "saves a screenshot (carhop-N.png)"},
    {"F3", "frame statistics, with the GL renderer and the quality in use"},
};
// Shown to the reader as it stands, with the variable unexpanded, so the help text does not depend
// on who runs it.
constexpr const char* kLogFile = "$XDG_STATE_HOME/carhop/carhop.log";

// Every option carhop takes, bound to the AppOptions it fills. --help and the man page are
// both read from the CLI11 app built here, so neither can list an option the other lacks.
class OptionTable {
public:
    // Overwrites both folders in o with their defaults and keeps references into it, so o must
    // outlive the table.
    explicit OptionTable(AppOptions& o);
    // The CLI11 options write into the strings held in values; a copied table would still be tied
    // to the strings of the first.
    OptionTable(const OptionTable&) = delete;
    OptionTable& operator=(const OptionTable&) = delete;

    CLI::App app{"Carhop: a drive-thru cooking game", "carhop"};
    std::vector<ValueOption> values;
    // Kept out of AppOptions because ParseCommandLine answers it and ends there; the game never
    // needs it.
    bool version = false;
};

OptionTable::OptionTable(AppOptions& o) {
    o.dataDir = DefaultDataDir();
    o.contentDir = InstallPaths::DefaultContentDir();

    // Writes the target once the number has passed both bounds, so the cast to a narrower type
    // loses nothing as long as the bounds fit that type. --seed goes round this helper: its range
    // exceeds long long, which ends at 9223372036854775807.
    const auto inRange = [](const std::string& t, long long lo, long long hi, auto& into) {
        long long v = 0;
        if (!ReadWhole(t, v) || v < lo || v > hi) return false;
        into = static_cast<std::remove_reference_t<decltype(into)>>(v);
        return true;
    };
    // Makes a reader that refuses just the empty text. Whether the path exists is left to
    // ContentFault, which looks at the content folder, the scene and the recording.
    const auto path = [](std::string& into) {
        return [&into](const std::string& t) {
            if (t.empty()) return false;
            into = t;
            return true;
        };
    };
    values = {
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
             // Splits at the first lowercase x. "540x960x2" leaves "960x2" for the height and is
             // refused for its letter, "540x" for its empty height, and "540X960" for having no
             // separator.
             const auto x = t.find('x');
             return x != std::string::npos &&
                    inRange(t.substr(0, x), kMinWindowSide, kMaxWindowSide, o.windowWidth) &&
                    inRange(t.substr(x + 1), kMinWindowSide, kMaxWindowSide, o.windowHeight);
         }},
        {"--data-dir", "PATH", "Where progress is saved (default $XDG_DATA_HOME/carhop)",
         "a folder", path(o.dataDir)},
        {"--content", "PATH",
         "Content directory (default: ../share/carhop from the program's folder; a build in its\n"
         "own folder reads the source tree's content/)",
         "a folder", path(o.contentDir)},
        {"--scene", "PATH",
         "First scene, relative to the content directory (default scenes/Loading.json)",
         "a scene file such as scenes/Main.json", path(o.scene)},
        {"--screenshot", "PATH",
         "Write a PNG of frame N (with --frames N) of the first scene and exit (a fresh save\n"
         "starts on the loading screen's privacy popup; --scene scenes/Main.json for the menu)",
         "a file name such as out.png", path(o.screenshot)},
        {"--record", "PATH",
         "Write this run's input to a recording (windowed runs keep theirs in the state folder)",
         "a file name such as run.carhop-rec", path(o.record)},
        {"--replay", "PATH",
         "Play a recording back frame for frame (headless unless a window is asked for); the\n"
         "save it makes goes to --data-dir, by default a fresh folder in the state folder",
         "a recording such as run.carhop-rec", path(o.replay)},
        {"--quality", "Q",
         "Rendering: auto (low on a software renderer, the default), low or high; remembered",
         "auto, low or high",
         [&](const std::string& t) {
             const auto q = ParseRenderQuality(t);
             // Stores the quality's own name instead of the typed text, so later readers meet one
             // spelling. A refused value leaves the option as it was.
             if (q) o.quality = RenderQualityName(*q);
             return q.has_value();
         }},
    };

    app.add_flag("--headless", o.headless,
                 "Run without a window (the default when there is no display)");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play through pointer events");
    // Bound as text, so CLI11 converts no numbers and a bad value is refused in this program's
    // words, not the library's.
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
    app.add_flag("--version", version, "Print the version and the commit it was built from");
    std::string keys;
    for (const KeyHelp& k : kKeys) {
        // Two spaces and eight columns for the key make ten, the same indent that a continuation
        // line gets below.
        keys += fmt::format("  {:<8}", k.key);
        for (const char* c = k.what; *c; ++c)
            keys += *c == '\n' ? std::string("\n          ") : std::string(1, *c);
        keys += '\n';
    }
    app.footer(fmt::format(
        "Keys:\n{}Log: {} (every line; the console shows only what needs you).\n", keys, kLogFile));
}
}  // namespace

// A result without an exit status means go on and play. On a refusal o may already be partly
// filled, since flags are written while parsing.
CommandLineResult ParseCommandLine(int argc, char** argv, AppOptions& o) {
    OptionTable table(o);
    CLI::App& app = table.app;
    std::vector<ValueOption>& values = table.values;

    // Extras are reported after the values: a value-taking option left without its value eats
    // the next option, and the word after that is only a symptom.
    app.allow_extras(true);
    // CallForHelp and ArgumentMismatch both derive from ParseError, so the general handler has to
    // come last or it would swallow them.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {0, app.help()};
    } catch (const CLI::ArgumentMismatch& e) {
        // "--frames: 1 required N missing": the last word was an option without its value.
        const std::string what = e.what();
        // The colon is part of the match, so an option whose name merely begins like another's is
        // not mistaken for it.
        for (const ValueOption& v : values)
            if (what.rfind(v.name + ":", 0) == 0)
                return {2, fmt::format("{}: expected {}, got nothing", v.name, v.expected)};
        return {2, fmt::format("{}; see carhop --help", what)};
    } catch (const CLI::ParseError& e) {
        return {2, fmt::format("{}; see carhop --help", e.what())};
    }
    // Tested before the values are read, so "--frames abc --version" prints the version and does
    // not complain about the frames.
    if (table.version)
        return {0,
                fmt::format("carhop {} (commit {})\n", BuildInfo::Version(), BuildInfo::Commit())};

    for (ValueOption& v : values) {
        // An option that was not given has empty text, which its reader would refuse; skipping it
        // keeps the default.
        if (!app.get_option(v.name)->count()) continue;
        // Values are read in table order, not in the order typed: "--window 1x1 --frames 0"
        // reports --frames.
        if (!v.read(v.text)) return {2, Refusal(v, v.text)};
    }
    if (const std::vector<std::string> rest = app.remaining(); !rest.empty()) {
        // Searching backwards from position 0 tests the first character alone, so "-x" is an
        // unknown option and "foo" an unexpected argument.
        const bool option = rest.front().rfind('-', 0) == 0;
        return {
            2, fmt::format("{} {}; see carhop --help",
                           option ? "unknown option" : "unexpected argument", Shown(rest.front()))};
    }

    // The folder is filled in either way, so the count is what tells a named one from the default.
    // A replay needs to know: it uses its own folder unless one was named, and refuses a named one
    // that already holds a save.
    o.dataDirGiven = app.get_option("--data-dir")->count() > 0;
    // Settled before anything is written: a mistyped folder must not leave a save or a log.
    if (std::string fault = ContentFault(o); !fault.empty()) return {2, fault};

    // A screenshot needs a window to draw in, so without a display SDL is given its offscreen
    // driver, replacing any other driver set. This must come before the next line, whose
    // HasDisplay then answers true.
    if (!o.screenshot.empty() && !HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Without a display, a run that takes no screenshot goes headless even if the option was not
    // given. With a display, the player's choice stands.
    if (!HasDisplay()) o.headless = o.screenshot.empty();
    // A screenshot wins over --headless, since a headless run draws nothing.
    if (!o.screenshot.empty()) o.headless = false;
    // A person playing gets new customers every time; runs that must repeat keep seed 1.
    if (!app.get_option("--seed")->count() && !o.headless && !o.autoplay && o.screenshot.empty())
        o.seed =
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return {};
}

namespace {
// Text for roff: a dash that starts a word (an option) is a real minus, a backslash is
// printed as one, and a line may not open with a request character.
std::string Roff(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Looks back in the input, not the output, so both dashes of "--frames" are escaped: the
        // first starts the text and the second follows a dash. The one in "drive-thru" follows a
        // letter and stays a hyphen.
        const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' ||
                               text[i - 1] == '-' || text[i - 1] == '\n';
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && wordStart)
            out += "\\-";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    // The zero-width \& keeps roff from reading the line as a request. Checking the first
    // character is enough, because newlines have become spaces and the result is a single line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}
}  // namespace

std::string ManPage() {
    // Receives the table's defaults and is then dropped; the option texts do not quote those
    // folders, so the page is the same whoever's environment builds it.
    AppOptions unused;
    OptionTable table(unused);
    std::string m = fmt::format(".TH CARHOP 6 \"{}\" \"carhop {}\" \"Games\"\n",
                                BuildInfo::ReleaseDate(), BuildInfo::Version());
    m += ".SH NAME\ncarhop \\- a drive\\-thru cooking game\n";
    m += ".SH SYNOPSIS\n.B carhop\n[\\fIoptions\\fR]\n";
    m += ".SH DESCRIPTION\n"
         "A customer car drives up to the window; take its order on the order screen, cook "
         "every portion at the six counters, serve it and take the payment by card or in "
         "cash, then spend the coins on new recipes. The mouse stands in for a finger.\n"
         ".PP\n"
         "Without a display, or with \\fB\\-\\-headless\\fR, the game runs without a window; "
         "with \\fB\\-\\-autoplay\\fR a bot plays it through the same pointer events a player "
         "makes and prints what it did. Headless runs repeat exactly from their seed.\n";
    m += ".SH OPTIONS\n";
    for (const CLI::Option* opt : table.app.get_options()) {
        const std::string names = opt->get_name(false, true);
        if (names.empty()) continue;  // hidden
        std::string shown;            // "-h, --help"
        // The added space matters to Roff as well as to the eye: in "-h,--help" the first dash
        // after the comma would not count as starting a word and would stay a plain hyphen.
        for (char c : names) shown += c == ',' ? std::string(", ") : std::string(1, c);
        m += ".TP\n.B " + Roff(shown);
        if (const std::string type = opt->get_type_name(); !type.empty())
            m += " \\fI" + Roff(type) + "\\fR";
        m += "\n" + Roff(opt->get_description()) + "\n";
    }
    m += ".SH KEYS\n";
    for (const KeyHelp& k : kKeys) m += fmt::format(".TP\n.B {}\n{}\n", Roff(k.key), Roff(k.what));
    // These texts carry roff font changes and are escaped by hand; passed through Roff, their
    // backslashes would be printed. The log path is plain text, so it does go through. The content
    // folder is joined as an adjacent literal, so its macro must expand to a quoted string.
    m += ".SH FILES\n"
         ".TP\n.I $XDG_DATA_HOME/carhop/prefs.sqlite\n"
         "Saved progress and settings (\\fI~/.local/share/carhop\\fR without "
         "\\fBXDG_DATA_HOME\\fR, or the folder given with \\fB\\-\\-data\\-dir\\fR).\n"
         ".TP\n.I " +
         Roff(kLogFile) +
         "\n"
         "Every log line (\\fI~/.local/state/carhop\\fR without \\fBXDG_STATE_HOME\\fR); the "
         "console shows only what needs the player, or everything with \\fB\\-\\-verbose\\fR.\n"
         ".TP\n.I $XDG_STATE_HOME/carhop/events.jsonl\n"
         "The game's analytics events, kept on this machine; nothing is sent anywhere.\n"
         ".TP\n.I " CARHOP_INSTALLED_CONTENT_DIR
         "\n"
         "The content (scenes, levels, dishes, sounds); a copy of the game moved elsewhere "
         "reads \\fI../share/carhop\\fR from the program's folder.\n";
    // Kept by hand, apart from the code that returns these numbers: a change to the 2 returned by
    // ParseCommandLine has to be repeated here.
    m += ".SH EXIT STATUS\n"
         ".TP\n.B 0\nThe game ended normally.\n"
         ".TP\n.B 1\nA bot run ended before the bot had played its rounds, or the renderer "
         "failed.\n"
         ".TP\n.B 2\nA bad option value or bad content; one line on standard error names "
         "it.\n";
    return m;
}
