/*
 * Checks, from literal inputs alone, how a routing table's text is judged for a default route and
 * which service addresses count as this machine itself.
 */
#include <gtest/gtest.h>

#include "platform/NetworkProbe.h"

TEST(NetworkProbe, DefaultRouteOnAnInterfaceThatIsUp) {
    const char* head =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const struct {
        const char* rows;
        bool want;
    } cases[] = {
        {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true},
        {"eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", false},  // a local net only
        {"eth0\t00000000\t0102A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", false},  // route not up
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkProbe::HasDefaultRoute(std::string(head) + c.rows), c.want) << c.rows;
}

TEST(NetworkProbe, LoopbackServicesNeedNoNetwork) {
    const struct {
        const char* address;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080", true},     {"http://localhost", true},    {"http://127.9.9.9/x", true},
        {"https://quiz.example.com", false}, {"http://10.0.0.2:80", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkProbe::IsLoopbackAddress(c.address), c.loopback) << c.address;
    EXPECT_TRUE(NetworkProbe::Reachable(true));
}
