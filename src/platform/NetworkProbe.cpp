/*
 * Answers from local system state whether this machine has a network. Reachable settles it in
 * order of cost: a loopback service needs nothing more, then the interface list is walked, and
 * only if that finds nothing is the kernel's route table read and parsed by HasDefaultRoute.
 * IsLoopbackAddress is a separate text test on an address and opens no connection.
 */
#include "platform/NetworkProbe.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <fstream>
#include <sstream>

namespace NetworkProbe {

bool HasDefaultRoute(const std::string& routeTable) {
    std::istringstream in(routeTable);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        // Blank or short rows fail the extraction and are passed over.
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        // RTF_UP is 0x1 in the flags column (hexadecimal).
        const unsigned long f = std::stoul(flags, nullptr, 16);
        // Destination 00000000 is the default route; flags "0003" has the up bit, "0002" does not.
        if (destination == "00000000" && (f & 0x1) && iface != "lo") return true;
    }
    return false;
}

bool IsLoopbackAddress(const std::string& baseAddress) {
    std::string rest = baseAddress;
    if (auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
    std::string host = rest.substr(0, rest.find_first_of(":/"));
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]";
}

bool Reachable(bool loopbackService) {
    if (loopbackService) return true;
    ifaddrs* list = nullptr;
    bool up = false;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
            if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
            const bool running = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
            const int family = a->ifa_addr->sa_family;
            up = running && (family == AF_INET || family == AF_INET6);
        }
        freeifaddrs(list);
    }
    if (up) return true;
    std::ifstream route("/proc/net/route");
    std::stringstream text;
    text << route.rdbuf();
    return HasDefaultRoute(text.str());
}

}  // namespace NetworkProbe
