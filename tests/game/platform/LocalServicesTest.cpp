/*
 * Checks the desktop versions of the link opener and the network check. Links are tested in two
 * stages: which addresses the service lets through, using a fake opener that records them, and how
 * the real opener passes one to xdg-open, using a script placed first on PATH. The network check
 * runs against the machine itself for its caching and against made-up route and interface files
 * for its rules. Temporary folders, PATH and installed services are all restored by scope, so
 * declaration order decides when each is undone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "platform/Services.h"
#include "platform/fake/FakeServices.h"
#include "platform/local/LocalServices.h"

namespace fs = std::filesystem;

namespace {

// Owns a fresh folder and deletes it with all its contents when the scope ends.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "carhop-app-XXXXXX").string();
        // mkdtemp returns null on failure, and without the throw the tests would go on in a folder
        // named by the unfilled pattern.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A copy would delete the same folder a second time, while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    void Write(const std::string& rel, const std::string& text) const {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
    std::string Path(const std::string& rel = "") const { return (root / rel).string(); }
    fs::path root;
};

// Replaces PATH for one scope. The variable belongs to the whole process, so leaving it changed
// would affect later tests.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) {
        if (const char* old = getenv("PATH")) previous = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() {
        if (previous)
            setenv("PATH", previous->c_str(), 1);
        else
            unsetenv("PATH");
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    // Empty when PATH was not set at all, which the destructor restores with unsetenv rather than
    // by setting an empty value.
    std::optional<std::string> previous;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The local services with a fake opener where nothing may really be launched.
class LocalServicesTest : public ::testing::Test {
protected:
    LocalServicesTest() { Log::SetConsoleEnabled(false); }
    LogCapture log;
};

TEST_F(LocalServicesTest, OpenURLRefusesEverythingButWebAndMail) {
    FakeServices fakes;
    // Besides foreign schemes, the list holds near misses: no scheme, a colon or a space before
    // it, a scheme with nothing after it, and a good address followed by a newline and a second
    // one.
    const char* refused[] = {
        "javascript:alert(document.cookie)",
        "JavaScript:alert(1)",
        "file:///etc/passwd",
        "ftp://example.com/file",
        "data:text/html,<script>1</script>",
        "",
        "example.com",
        ":https://example.com",
        " https://example.com",
        "https:",
        "https://example.com/\nfile:///etc/passwd",
    };
    for (const char* url : refused) {
        // Cleared for each address, so a refusal logged for an earlier one can't satisfy the
        // check.
        log.Clear();
        EXPECT_FALSE(Services::Url().Open(url)) << url;
        EXPECT_TRUE(log.Contains("OpenURL refused")) << url;
    }
    // A refused address must not get as far as the opener, not merely return false.
    EXPECT_TRUE(fakes.url->opened.empty());
}

TEST_F(LocalServicesTest, AcceptedAddressesReachTheOpenerUnchanged) {
    FakeServices fakes;
    // Spaces, quotes and shell syntax are allowed through and have to arrive byte for byte; the
    // scheme is matched without regard to case but is not rewritten.
    const std::vector<std::string> accepted = {
        "https://example.com/privacy policy?name=\"a b\"&x='y'; rm -rf ~",
        "HTTP://EXAMPLE.COM/$(touch /tmp/carhop-pwned)`id`",
        "mailto:support@example.com?subject=Hello there&body=It's \"great\"",
    };
    for (const auto& url : accepted) EXPECT_TRUE(Services::Url().Open(url)) << url;
    EXPECT_EQ(fakes.url->opened, accepted);
    // A failed hand-over is reported as such.
    fakes.url->succeed = false;
    EXPECT_FALSE(Services::Url().Open(accepted[0]));
    EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(LocalServicesTest, XdgOpenGetsTheAddressAsOneArgument) {
    TempDir bin;
    const std::string out = bin.Path("args.txt");
    // Stands in for the desktop opener: writes how many arguments it got and the first one.
    bin.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + out + ".tmp'\nmv '" +
                              out + ".tmp' '" + out + "'\n");
    // The script must be executable, or it can't be started as a program.
    fs::permissions(bin.root / "xdg-open", fs::perms::owner_all);
    const std::string url = "https://example.com/a b?q=\"quoted\"&s='single'; echo $(id) `id` | x";
    {
        const char* old = getenv("PATH");
        // The script's folder goes first so it is found before any installed xdg-open; the old
        // entries stay because the script itself calls mv.
        ScopedPath path(bin.Path() + ":" + (old ? old : "/usr/bin:/bin"));
        ASSERT_TRUE(XdgUrlOpener().Open(url))
            << (log.Lines().empty() ? "" : log.Lines().back().text);
    }
    // Open may return before the script has finished, so the result is polled for up to ten
    // seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out)) << "the opener never ran";
    // A count of 1 shows the address was not split at its spaces or run through a shell, and the
    // second line shows it was not altered.
    EXPECT_EQ(ReadAll(out), "1\n" + url);
}

TEST_F(LocalServicesTest, AMissingOpenerIsLoggedNotThrown) {
    TempDir empty;
    // PATH holds just an empty folder, so no xdg-open can be found even where one is installed.
    ScopedPath path(empty.Path());
    // Starts as true, so a false below has to come from Open itself.
    bool result = true;
    EXPECT_NO_THROW(result = XdgUrlOpener().Open("https://example.com"));
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.Contains("could not start xdg-open"));
    EXPECT_EQ(log.ErrorCount(), 1);
}

TEST_F(LocalServicesTest, OfflinePinsTheNetworkAndTheRealCheckIsCached) {
    {
        ScopedServices offline(LocalServices(true));
        EXPECT_EQ(Services::Net().Reachability(), NetworkReachability::NotReachable);
    }
    ScopedServices online(LocalServices(false));
    const NetworkReachability real = Services::Net().Reachability();
    // Compared with the direct check rather than a fixed value, so the test holds on machines with
    // and without a network.
    EXPECT_EQ(real == NetworkReachability::ReachableViaLocalAreaNetwork,
              RouteNetwork::HasDefaultRoute());
    // Asked every frame, answered from the cache within the two seconds.
    const auto start = std::chrono::steady_clock::now();
    // A thousand calls within a second leave about a millisecond for each.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(Services::Net().Reachability(), real);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A fake /proc/net and /sys/class/net for the real check.
struct NetFixture {
    const char* name;
    std::string route;      // /proc/net/route, empty for no file
    std::string ipv6Route;  // /proc/net/ipv6_route, empty for no file
    // Paths are relative to the made-up sys folder, and each text is written as the file's whole
    // content.
    std::vector<std::pair<std::string, std::string>> sysFiles;  // "eth0/operstate" -> "up"
    bool reachable;
};

const std::string kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one IPv4 route line in the kernel's tab-separated layout, with numbers in hex. A zero
// destination with the default zero mask matches every address, which makes it a default route;
// the local subnet case passes a mask of its own.
std::string Route(const std::string& iface, const std::string& dest, const std::string& flags,
                  const std::string& mask = "00000000") {
    return iface + "\t" + dest + "\t0100A8C0\t" + flags + "\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}

// Builds one IPv6 route line, where the interface name comes last. The 32 zeros followed by a
// prefix length of 00 make it a default route, so the cases differ only in flags and interface.
std::string Route6(const std::string& iface, const std::string& flags) {
    return std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " +
           "fe800000000000000000000000000001 00000400 00000001 00000000 " + flags + " " + iface +
           "\n";
}

TEST_F(LocalServicesTest, DefaultRouteOnAnUpInterface) {
    // Route flags are hex bits: 1 is up, 2 is gateway and 200 is reject, so 0003 is usable while
    // 00000201 is up but rejecting. Interface flags use 1 for up and 40 for running: 0x1051 has
    // both, while 0x1003 lacks the 40 and counts as down.
    const NetFixture cases[] = {
        {"ipv4 default on an up interface",
         kRouteHeader + Route("eth0", "00000000", "0003"),
         "",
         {{"eth0/operstate", "up\n"}},
         true},
        {"the default route's interface is down",
         kRouteHeader + Route("eth0", "00000000", "0003"),
         "",
         {{"eth0/operstate", "down\n"}},
         false},
        {"only a local subnet",
         kRouteHeader + Route("eth0", "0000A8C0", "0001", "00FFFFFF"),
         "",
         {{"eth0/operstate", "up\n"}},
         false},
        {"a default route that is not up",
         kRouteHeader + Route("eth0", "00000000", "0000"),
         "",
         {{"eth0/operstate", "up\n"}},
         false},
        {"default through loopback",
         kRouteHeader + Route("lo", "00000000", "0003"),
         "",
         {{"lo/operstate", "up\n"}},
         false},
        {"a tunnel reports unknown but its flags say up and running",
         kRouteHeader + Route("tun0", "00000000", "0001"),
         "",
         {{"tun0/operstate", "unknown\n"}, {"tun0/flags", "0x1051\n"}},
         true},
        {"unknown and not running",
         kRouteHeader + Route("tun0", "00000000", "0001"),
         "",
         {{"tun0/operstate", "unknown\n"}, {"tun0/flags", "0x1003\n"}},
         false},
        {"the interface is gone from sys",
         kRouteHeader + Route("eth9", "00000000", "0003"),
         "",
         {},
         false},
        {"ipv6 only",
         kRouteHeader,
         Route6("wlan0", "00000003"),
         {{"wlan0/operstate", "up\n"}},
         true},
        {"the usual ipv6 reject route on loopback",
         kRouteHeader,
         Route6("lo", "00200200"),
         {{"lo/operstate", "unknown\n"}, {"lo/flags", "0x49\n"}},
         false},
        {"a reject default elsewhere",
         kRouteHeader,
         Route6("eth0", "00000201"),
         {{"eth0/operstate", "up\n"}},
         false},
        {"no route files", "", "", {{"eth0/operstate", "up\n"}}, false},
        {"garbage",
         "Iface\n\x01\x02 zz\n eth0 00000000\nnot a route at all\n",
         "0000 00\n\n",
         {{"eth0/operstate", "up\n"}},
         false},
        {"a name that climbs out of sys",
         kRouteHeader + Route("../eth0", "00000000", "0003"),
         "",
         {{"eth0/operstate", "up\n"}},
         false},
    };
    for (const NetFixture& c : cases) {
        TempDir root;
        if (!c.route.empty()) root.Write("proc/route", c.route);
        if (!c.ipv6Route.empty()) root.Write("proc/ipv6_route", c.ipv6Route);
        // Made even when a case lists no interface files, so "the interface is gone" tests a
        // missing entry and not a missing sys tree.
        fs::create_directories(root.root / "sys");
        for (const auto& [file, text] : c.sysFiles) root.Write("sys/" + file, text);
        // Passing both roots points the real check at the made-up files, so the result doesn't
        // depend on the machine's own network.
        EXPECT_EQ(RouteNetwork::HasDefaultRoute(root.Path("proc"), root.Path("sys")), c.reachable)
            << c.name;
    }
}

}  // namespace
