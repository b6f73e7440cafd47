#pragma once
// The client's connection with the game server: opens the UDP duplex connection to the version
// record's rpcEndpoint, registers the "GameCallback" service, announces the player, heartbeats
// every 2 000 ms on a system timer and, when a heartbeat fails, offers a reconnection through the
// common prompt (the third prompt in a row restarts the application). A player who closes the
// prompt without confirming is asked again only after a back-off: 15 s after the first time,
// then 30 s, 60 s and at most 120 s after each further one (counted from the failure that finds
// the prompt gone); a heartbeat that succeeds or a confirmed reconnection starts it over.
//
// Screens talk to the game server only through Send with a PkServerConst name:
//   ConnectManager::Ins().Send(PkServerConst::exitRoom, {uid});
//   ConnectManager::Ins().Send(PkServerConst::finisheQuestion, {uid, questId, right});
//   ConnectManager::Ins().Send(PkServerConst::queryPlayerStatus,
//                              {uid, ToRpcValue(std::vector<std::int32_t>{1, 2})});
// Integers travel as I32 (std::int32_t), texts as String, bools as Bool.
//
// OnConnection, Send, Close and the reconnect action: main thread. The heartbeat runs on worker
// threads; the state it shares is atomic or guarded below.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/SingletonObject.h"
#include "game/PkServerConst.h"
#include "rpc/RpcTypes.h"

class RpcUdpDuplexClient;

class ConnectManager : public SingletonObject<ConnectManager> {
  public:
    static constexpr const char* kName = "ConnectManager";

    // Receives every Send (method name, argument list) instead of the network while set.
    using SendHook = std::function<void(const std::string& method, const std::vector<RpcValue>& args)>;

    ConnectManager();
    ~ConnectManager() override;

    // true after the last heartbeat succeeded, false after one failed.
    std::atomic<bool> isConnected{false};
    // Reconnections asked for since the last successful heartbeat.
    std::atomic<std::int32_t> failuerCount{0};

    // Opens the connection to the version record's rpcEndpoint, registers "GameCallback", sends
    // "playerServer.login" [uid] and starts the heartbeat (once; it survives reconnections).
    // Without an rpcEndpoint it logs and opens nothing. A connection failure is passed on.
    void OnConnection();
    // One-way call of `interStr` with `args`. A failure (not connected, closed, encoding or socket
    // error) is logged ("Send:" + error) and not passed on.
    void Send(const std::string& interStr, std::vector<RpcValue> args = {});
    // Closes the connection, if any; the heartbeat stops at its next tick once the application
    // is no longer playing.
    void Close();
    // Starts the heartbeat timer if there is none. Thread-pool thread (queued by OnConnection).
    void Login();

    // The confirm action of the reconnection prompt: closes the client and connects again, or
    // after two reconnections without a successful heartbeat restarts the application.
    void Reconnect();

    // Server address in use: the defaults until a connection replaces them with rpcEndpoint.
    std::string Ip() const;
    std::int32_t Port() const;
    // The defaults (the settings' game-server address) shown until the first connection.
    void SetDefaultAddress(const std::string& ip, std::int32_t port);
    // The client in use; null when not connected.
    std::shared_ptr<RpcUdpDuplexClient> Client() const;
    // Whether the heartbeat timer is running.
    bool HeartbeatRunning() const;

    // ---- test seams
    // While set, Send hands (method, args) to `hook` and touches no connection. Pass nullptr to
    // go back to the network. Any thread.
    static void SetSendHookForTests(SendHook hook);
    // Heartbeat period and reply wait (2 000 ms each by default). The period applies to the next
    // timer started, the wait to the next tick.
    void SetHeartbeatTimingForTests(int intervalMs, int replyTimeoutMs);
    // Stops the heartbeat timer at once (tests that tear the connection down between cases).
    void StopHeartbeatForTests();
    // The wait after the first Cancel (15 000 ms by default); also clears the back-off.
    void SetReconnectBackoffForTests(int firstMs);

    static constexpr int kFirstBackoffMs = 15000;
    static constexpr int kMaxBackoffMs = 120000;

  private:
    struct HeartbeatTimer;
    void Mytimer_tick();
    void TickFailed(const std::string& message);
    void AskReconnect();
    // The prompt went away unconfirmed: the next one waits for the back-off. Main thread.
    void Declined();
    void ResetBackoff();
    void StopTimer();

    mutable std::mutex lock_;  // guards rpcClient, ip, port, Mytimer and retired_
    std::shared_ptr<RpcUdpDuplexClient> rpcClient;
    std::string ip = "192.168.1.100";
    std::int32_t port = 6100;
    std::shared_ptr<HeartbeatTimer> Mytimer;
    std::vector<std::shared_ptr<HeartbeatTimer>> retired_;  // stopped by a tick, not yet joined
    std::atomic<std::int32_t> uid_{0};  // the local player's id, taken on the main thread at connection
    std::atomic<int> intervalMs_{2000};
    std::atomic<int> replyTimeoutMs_{2000};
    // Back-off of the reconnection prompt: Cancels in a row, and until when (steady clock, ms)
    // no prompt is opened.
    std::atomic<int> declines_{0};
    std::atomic<std::int64_t> quietUntilMs_{0};
    std::atomic<int> firstBackoffMs_{kFirstBackoffMs};
    std::atomic<bool> asking_{false};  // our prompt is open, or was and closed unconfirmed
};
