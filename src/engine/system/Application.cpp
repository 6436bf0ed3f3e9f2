#include "engine/system/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "engine/core/Log.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kReachabilityCacheTime = std::chrono::seconds(2);

struct State {
    std::mutex mutex;
    std::function<void(const std::string&)> opener;
    std::optional<bool> reachOverride;
    bool haveCached = false;
    bool cachedReachable = false;
    Clock::time_point checkedAt;
    bool keepAwake = false;
    std::optional<std::string> dataPath;
    bool quit = false;
    bool focused = true;
};

State& state() {
    static State s;
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Quoted and cut short, with control characters shown as escapes, for a log line.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text.substr(0, 200)) {
        if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    if (text.size() > 200) out += "...";
    return "'" + out + "'";
}

// Why an address is not opened, or empty when it may be.
std::string RefusalOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "it has no scheme";
    const std::string scheme = Lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https" && scheme != "mailto")
        return "only http, https and mailto addresses are opened";
    if (colon + 1 == url.size()) return "it is empty after the scheme";
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "it contains control characters";
    return "";
}

bool ReadFirstLine(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return true;
}

bool InterfaceUp(const std::string& sysClassNet, const std::string& name) {
    if (name.empty() || name == "lo" || name.find('/') != std::string::npos || name == "." ||
        name == "..")
        return false;
    const std::string dir = sysClassNet + "/" + name;
    std::string oper;
    if (ReadFirstLine(dir + "/operstate", oper)) {
        if (oper == "up") return true;
        if (oper != "unknown") return false;
    }
    // Point-to-point and tunnel devices report "unknown"; their flags still tell.
    std::string flags;
    if (!ReadFirstLine(dir + "/flags", flags)) return false;
    char* end = nullptr;
    const unsigned long f = std::strtoul(flags.c_str(), &end, 16);
    if (end == flags.c_str()) return false;
    constexpr unsigned long kUp = 0x1, kRunning = 0x40;
    return (f & kUp) && (f & kRunning);
}

unsigned long Hex(const std::string& s, bool& ok) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 16);
    ok = !s.empty() && end && *end == '\0';
    return v;
}

constexpr unsigned long kRouteUp = 0x0001, kRouteReject = 0x0200;

bool Ipv4DefaultRoute(const std::string& procNet, const std::string& sysClassNet) {
    std::ifstream in(procNet + "/route");
    std::string line;
    if (!in || !std::getline(in, line)) return false;  // the header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(fields >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask))
            continue;
        bool okFlags = false, okDest = false, okMask = false;
        const unsigned long f = Hex(flags, okFlags);
        const unsigned long d = Hex(dest, okDest);
        const unsigned long m = Hex(mask, okMask);
        if (!okFlags || !okDest || !okMask || d != 0 || m != 0) continue;
        if (!(f & kRouteUp) || (f & kRouteReject)) continue;
        if (InterfaceUp(sysClassNet, iface)) return true;
    }
    return false;
}

bool Ipv6DefaultRoute(const std::string& procNet, const std::string& sysClassNet) {
    std::ifstream in(procNet + "/ipv6_route");
    std::string line;
    while (in && std::getline(in, line)) {
        std::istringstream fields(line);
        std::string dest, plen, src, splen, next, metric, refcnt, use, flags, iface;
        if (!(fields >> dest >> plen >> src >> splen >> next >> metric >> refcnt >> use >> flags >>
              iface))
            continue;
        if (dest != std::string(32, '0') || plen != "00") continue;
        bool ok = false;
        const unsigned long f = Hex(flags, ok);
        if (!ok || !(f & kRouteUp) || (f & kRouteReject)) continue;
        if (InterfaceUp(sysClassNet, iface)) return true;
    }
    return false;
}

std::string DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/carhop";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/carhop";
    return "carhop-data";
}
}  // namespace

bool Application::OpenURL(const std::string& url) {
    if (const std::string why = RefusalOf(url); !why.empty()) {
        Log::Warning(fmt::format("OpenURL refused {}: {}", Printable(url), why));
        return false;
    }
    std::function<void(const std::string&)> opener;
    {
        std::lock_guard lock(state().mutex);
        opener = state().opener;
    }
    if (opener) {
        opener(url);
        return true;
    }
    // No shell: the address is one argv element, whatever quotes or spaces it holds.
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Error(fmt::format("OpenURL could not start xdg-open for {}: {}", Printable(url),
                               std::strerror(rc)));
        return false;
    }
    // Reaped on the side so no zombie is left; the opener's own result is not ours to judge.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    Log::Info(fmt::format("Opened {}", Printable(url)));
    return true;
}

void Application::SetUrlOpenerForTests(std::function<void(const std::string&)> opener) {
    std::lock_guard lock(state().mutex);
    state().opener = std::move(opener);
}

NetworkReachability Application::internetReachability() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    bool reachable = false;
    if (s.reachOverride) {
        reachable = *s.reachOverride;
    } else {
        const auto now = Clock::now();
        if (!s.haveCached || now - s.checkedAt >= kReachabilityCacheTime) {
            s.cachedReachable = HasDefaultRoute();
            s.checkedAt = now;
            s.haveCached = true;
        }
        reachable = s.cachedReachable;
    }
    return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                     : NetworkReachability::NotReachable;
}

void Application::SetReachabilityOverride(std::optional<bool> reachable) {
    std::lock_guard lock(state().mutex);
    state().reachOverride = reachable;
    state().haveCached = false;
}

bool Application::HasDefaultRoute(const std::string& procNet, const std::string& sysClassNet) {
    return Ipv4DefaultRoute(procNet, sysClassNet) || Ipv6DefaultRoute(procNet, sysClassNet);
}

void Application::SetKeepScreenAwake(bool value) {
    std::lock_guard lock(state().mutex);
    state().keepAwake = value;
}

bool Application::keepScreenAwake() {
    std::lock_guard lock(state().mutex);
    return state().keepAwake;
}

std::string Application::persistentDataPath() {
    std::lock_guard lock(state().mutex);
    if (!state().dataPath) state().dataPath = DefaultDataPath();
    return *state().dataPath;
}

void Application::SetPersistentDataPath(std::string path) {
    std::lock_guard lock(state().mutex);
    state().dataPath = std::move(path);
}

void Application::Quit() {
    std::lock_guard lock(state().mutex);
    state().quit = true;
}

bool Application::quitRequested() {
    std::lock_guard lock(state().mutex);
    return state().quit;
}

bool Application::isFocused() {
    std::lock_guard lock(state().mutex);
    return state().focused;
}

void Application::SetFocused(bool value) {
    std::lock_guard lock(state().mutex);
    state().focused = value;
}

void Application::ResetForTests() {
    std::lock_guard lock(state().mutex);
    State& s = state();
    s.opener = nullptr;
    s.reachOverride.reset();
    s.haveCached = false;
    s.keepAwake = false;
    s.dataPath.reset();
    s.quit = false;
    s.focused = true;
}
