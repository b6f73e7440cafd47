#pragma once
// Game-server sends captured through ConnectManager's test seam instead of going out.
#include <string>
#include <vector>

#include "game/ConnectManager.h"
#include "rpc/RpcTypes.h"

struct SentCall {
    std::string method;
    std::vector<RpcValue> args;
};

// Records every send into `into` until StopCapturingSends().
inline void CaptureSends(std::vector<SentCall>& into) {
    ConnectManager::SetSendHookForTests(
        [&into](const std::string& method, const std::vector<RpcValue>& args) {
            into.push_back({method, args});
        });
}
inline void StopCapturingSends() {
    ConnectManager::SetSendHookForTests(nullptr);
}

// The calls of `sent` made with that method, in order.
inline std::vector<SentCall> SentWith(const std::vector<SentCall>& sent, const std::string& method) {
    std::vector<SentCall> out;
    for (const SentCall& c : sent)
        if (c.method == method) out.push_back(c);
    return out;
}
