/*
 * Decides whether the machine is online by reading the kernel's routing tables, without sending
 * anything. Reachability calls HasDefaultRoute when its cached answer is too old; that tries IPv4,
 * then IPv6, and accepts a default route only if InterfaceUp confirms its device. Files that
 * cannot be read and malformed lines count as no route.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/local/LocalServices.h"

namespace {
bool ReadFirstLine(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return true;
}

bool InterfaceUp(const std::string& sysClassNet, const std::string& name) {
    // The name becomes part of a path, so anything that could lead out of the folder is refused.
    // Loopback does not lead off the machine.
    if (name.empty() || name == "lo" || name.find('/') != std::string::npos || name == "." ||
        name == "..")
        return false;
    const std::string dir = sysClassNet + "/" + name;
    std::string oper;
    if (ReadFirstLine(dir + "/operstate", oper)) {
        if (oper == "up") return true;
        // Any other state, such as "down", is final; only "unknown" or an unreadable operstate
        // falls through to the flags.
        if (oper != "unknown") return false;
    }
    // Point-to-point and tunnel devices report "unknown"; their flags still tell.
    std::string flags;
    if (!ReadFirstLine(dir + "/flags", flags)) return false;
    char* end = nullptr;
    const unsigned long f = std::strtoul(flags.c_str(), &end, 16);
    if (end == flags.c_str()) return false;
    constexpr unsigned long kUp = 0x1, kRunning = 0x40;
    // Both bits are needed: 0x1043 passes, while 0x1003 lacks 0x40 and fails.
    return (f & kUp) && (f & kRunning);
}

unsigned long Hex(const std::string& s, bool& ok) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 16);
    // Zero is the very value that marks a default route, so text that does not parse must be told
    // apart from a real 0: "00000000" is ok, "0G" is not.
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
        // A default route matches every address, so destination and mask must both be 0.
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
        // The IPv6 form of the same test: 32 zero digits and a prefix length of 00.
        if (dest != std::string(32, '0') || plen != "00") continue;
        bool ok = false;
        const unsigned long f = Hex(flags, ok);
        if (!ok || !(f & kRouteUp) || (f & kRouteReject)) continue;
        if (InterfaceUp(sysClassNet, iface)) return true;
    }
    return false;
}
}  // namespace

bool RouteNetwork::HasDefaultRoute(const std::string& procNet, const std::string& sysClassNet) {
    return Ipv4DefaultRoute(procNet, sysClassNet) || Ipv6DefaultRoute(procNet, sysClassNet);
}

NetworkReachability RouteNetwork::Reachability() {
    const auto now = std::chrono::steady_clock::now();
    // The first call always checks, as checkedAt means nothing until then. The steady clock keeps
    // changes to the system time from stretching or cutting the cache's life.
    if (!checked || now - checkedAt >= kCacheTime) {
        reachable = HasDefaultRoute();
        checkedAt = now;
        checked = true;
    }
    return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                     : NetworkReachability::NotReachable;
}
