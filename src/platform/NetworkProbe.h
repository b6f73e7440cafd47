#pragma once
// The device's answer to "is there a network?", as the phone's reachability report gives it:
// true when an interface other than loopback is up with an address, or a default route exists.
// No traffic leaves the machine. A player service on loopback (the in-process services) needs no
// network: `loopbackService` makes loopback count. Any thread.
#include <string>

namespace NetworkProbe {

bool Reachable(bool loopbackService);
// Whether `baseAddress` ("http://127.0.0.1:8080", "http://localhost") names this machine.
bool IsLoopbackAddress(const std::string& baseAddress);
// Whether a /proc/net/route text has a default route on an interface that is up.
bool HasDefaultRoute(const std::string& routeTable);

}  // namespace NetworkProbe
