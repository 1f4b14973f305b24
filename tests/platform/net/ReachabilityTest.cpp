/*
 * Checks how the app decides whether it is online: from the text of the system's routing tables,
 * from a status forced by code or by the environment, and from a probe polled on the run loop.
 * Passing the probe in as a function lets the tests decide what the system would report. Observers
 * hear changes only, so the tests count the notices as well as their values.
 */
#include "platform/net/Reachability.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"

namespace {

using net::Reachability;

// The heading of Linux's /proc/net/route, with columns parted by tabs. On its own it is a table
// without routes.
constexpr const char* kIpv4Title
    = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one line in the layout of Linux's /proc/net/ipv6_route. The destination must be 32 hex
// digits and the prefix length is hex too, so "40" stands for 64 bits.
std::string ipv6Route(const std::string& destination, const char* prefix, const char* flags, const char* interface)
{
    std::string zeros(32, '0');
    return destination + " " + prefix + " " + zeros + " 00 " + zeros + " 00000400 00000002 00000000 " + flags + " "
        + interface + "\n";
}

TEST(ReachabilityTest, DefaultRouteRule)
{
    std::string zeros(32, '0');
    struct Case {
        const char* name;
        std::string ipv4;
        std::string ipv6;
        bool connected;
    };
    // A default route has an all-zero destination, and the lowest flag bit says that the route is
    // up. 0003 has that bit; 0002 and 00200200 do not, so those routes do not count. The subnets
    // are up but have a destination other than zero.
    const Case cases[] = {
        { "ipv4 default route",
            std::string(kIpv4Title) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "", true },
        { "only a local subnet",
            std::string(kIpv4Title) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", "", false },
        { "default route that is down",
            std::string(kIpv4Title) + "wlan0\t00000000\t010200C0\t0002\t0\t0\t0\t0\t0\t0\t0\n", "", false },
        { "ipv6 default route", kIpv4Title, ipv6Route(zeros, "00", "00000003", "eth0"), true },
        { "unreachable ipv6 default on loopback", kIpv4Title, ipv6Route(zeros, "00", "00200200", "lo"), false },
        { "ipv6 subnet only", kIpv4Title, ipv6Route("fd" + std::string(30, '0'), "40", "00000001", "eth0"), false },
        { "nothing readable", "", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reachability::hasDefaultRoute(c.ipv4, c.ipv6), c.connected);
    }
}

TEST(ReachabilityTest, ForcedStatusOverridesProbeAndNotifies)
{
    // The probe says yes throughout, so each false below comes from forcing.
    Reachability reachability([] { return true; });
    std::vector<bool> heard;
    auto observer = reachability.addObserver([&](bool connected) { heard.push_back(connected); });

    EXPECT_TRUE(reachability.isConnectedToNetwork());
    reachability.setForcedStatus(false);
    EXPECT_FALSE(reachability.isConnectedToNetwork());
    // Forcing the same status again changes nothing and is not announced.
    reachability.setForcedStatus(false);
    // Without a forced status the probe counts again; it says true after false, so this is heard.
    // Three calls give two notices.
    reachability.setForcedStatus(std::nullopt);
    EXPECT_EQ(heard, (std::vector<bool> { false, true }));

    reachability.removeObserver(observer);
    reachability.setForcedStatus(false);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(ReachabilityTest, EnvironmentForcesOffline)
{
    setenv("VANTOR_NETWORK", "offline", 1);
    Reachability reachability([] { return true; });
    // Removed before the status is read, so the value must have been taken in by the constructor,
    // and later tests do not inherit it.
    unsetenv("VANTOR_NETWORK");
    EXPECT_FALSE(reachability.isConnectedToNetwork());
    EXPECT_EQ(reachability.forcedStatus(), false);
}

TEST(ReachabilityTest, MonitoringPollsOnTheLoopClock)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    base::ScopedMainRunLoop mainLoop(loop);
    bool routeExists = true;
    Reachability reachability([&] { return routeExists; });
    std::vector<bool> heard;
    reachability.addObserver([&](bool connected) { heard.push_back(connected); });
    // Polls every 2 seconds of the loop's clock, which here moves only through advance.
    reachability.startMonitoring(2);

    routeExists = false;
    loop.advance(1.9);
    EXPECT_TRUE(heard.empty());
    // 1.9 + 0.1 reaches the first poll at 2 seconds, which finds the route gone.
    loop.advance(0.1);
    EXPECT_EQ(heard, (std::vector<bool> { false }));
    // The second poll finds the same state, so there is no second notice.
    loop.advance(2);
    EXPECT_EQ(heard.size(), 1u);

    reachability.stopMonitoring();
    routeExists = true;
    // Long enough for five more polls; the route's return goes unheard because monitoring has
    // stopped.
    loop.advance(10);
    EXPECT_EQ(heard.size(), 1u);
}

} // namespace
