// Application: what the game asks of the machine it runs on. Process-wide, main loop only.
//
// - OpenURL hands an http:, https: or mailto: address to the desktop's opener (xdg-open),
//   started without a shell with the address as one argument; anything else is refused.
// - internetReachability: whether a network interface is up with a default route, checked
//   at most every two seconds of real time (the no-internet panel asks every frame). Tests
//   and --offline pin the answer with SetReachabilityOverride.
// - Flags the windowed loop applies or reads: keep the screen awake, quit requested, focus.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class NetworkReachability { NotReachable, ReachableViaLocalAreaNetwork };

class Application {
public:
    Application() = delete;

    // --- outside world ---------------------------------------------------------------------
    // True when the address was handed on; refused addresses and a failed start are logged.
    static bool OpenURL(const std::string& url);
    // While set, addresses that pass the checks go to the opener instead of xdg-open.
    // An empty function restores the real opener.
    static void SetUrlOpenerForTests(std::function<void(const std::string&)> opener);

    static NetworkReachability internetReachability();
    // true/false pins the answer; nullopt goes back to the real check.
    static void SetReachabilityOverride(std::optional<bool> reachable);
    // The real check against a proc and sys tree (normally /proc/net and /sys/class/net):
    // an IPv4 or IPv6 default route whose interface is up. Uncached.
    static bool HasDefaultRoute(const std::string& procNet = "/proc/net",
                                const std::string& sysClassNet = "/sys/class/net");

    // --- flags -----------------------------------------------------------------------------
    // The windowed app turns the screen saver off while this is set.
    static void SetKeepScreenAwake(bool value);
    static bool keepScreenAwake();

    // Where saved progress lives: $XDG_DATA_HOME/carhop, else ~/.local/share/carhop, unless
    // set (the app's --data option, tests).
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // Asks the app loop to end after this frame.
    static void Quit();
    static bool quitRequested();

    // Whether the window has input focus; the app loop keeps it current.
    static bool isFocused();
    static void SetFocused(bool value);

    // Back to the state at start (tests): no hooks, no override, flags cleared.
    static void ResetForTests();
};
