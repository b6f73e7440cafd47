/*
 * Keeps a list of reset steps sorted by order as they are added, and runs it front to back.
 */
#include "support/StateReset.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace StateReset {
namespace {

std::vector<std::pair<int, void (*)()>>& Steps() {
    static std::vector<std::pair<int, void (*)()>> steps;  // filled before main, read after
    return steps;
}

}  // namespace

void Add(int order, void (*step)()) {
    auto& steps = Steps();
    // upper_bound lands after equal orders: adding 20 to 10, 20, 50 inserts between 20 and 50.
    auto at = std::upper_bound(steps.begin(), steps.end(), order,
                               [](int o, const std::pair<int, void (*)()>& s) { return o < s.first; });
    steps.insert(at, {order, step});
}

void Run() {
    for (const auto& [order, step] : Steps()) step();
}

}  // namespace StateReset
