/*
 * Receives server calls in the RPC tests and keeps what they brought. A table binds each method
 * name to a member function, through which a dispatcher reaches the bodies; these record
 * arguments, return a sum or throw. Calls may arrive outside the test thread, so the single values
 * are atomic and the lists are guarded by a mutex that tests also lock before reading them.
 */
#pragma once
// A handler declared as the "GameCallback" service, recording what the server called.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/PlayerList.h"
#include "rpc/RpcTypes.h"

class TestCallback : public RpcHandler {
  public:
    void heartbeat(std::int64_t timestamp) {
        lastTimestamp = timestamp;
        // Counted after the store, so a test that sees the new count also sees the timestamp.
        ++calls;
    }
    void playerRank(std::int32_t playerid, std::int32_t questid, bool correct, std::int32_t rank) {
        std::scoped_lock lock(mu);
        ranks.push_back({playerid, questid, correct, rank});
        ++calls;
    }
    void playersInRoom(PlayerList players) {
        std::scoped_lock lock(mu);
        rooms.push_back(players);
        ++calls;
    }
    std::int32_t add(std::int32_t a, std::int32_t b) { return a + b; }
    void fail() { throw std::runtime_error("handler failed"); }

    const RpcServiceInfo* ServiceInfo() const override {
        static const RpcServiceInfo info{
            "GameCallback",
            "TestCallback",
            {RpcMethod("heartbeat", &TestCallback::heartbeat),
             RpcMethod("playerRank", &TestCallback::playerRank),
             RpcMethod("playersInRoom", &TestCallback::playersInRoom), RpcMethod("add", &TestCallback::add),
             RpcMethod("fail", &TestCallback::fail)}};
        return &info;
    }

    struct Rank {
        std::int32_t playerid, questid;
        bool correct;
        std::int32_t rank;
    };
    std::atomic<std::int64_t> lastTimestamp{0};
    std::atomic<int> calls{0};
    std::mutex mu;  // guards ranks, rooms
    std::vector<Rank> ranks;
    std::vector<PlayerList> rooms;
};

// A handler that declares no service.
class Undeclared : public RpcHandler {};
