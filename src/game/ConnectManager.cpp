/*
 * Keeps one client connected and decides when the player is asked to reconnect. OnConnection opens
 * the client, sends the login and queues Login, which starts the timer; each tick then calls the
 * server from its own thread. A failed tick posts to the main thread, which may open the prompt,
 * and confirming it runs Reconnect, which closes the client and goes through OnConnection again
 * while the same timer runs on. Ticks take lock_ themselves, so timers are joined only after it
 * has been released.
 */
#include "game/ConnectManager.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <list>
#include <thread>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/APP.h"
#include "app/Logger.h"
#include "app/PostToMain.h"
#include "config/StrUtils.h"
#include "game/GamePlayer.h"
#include "game/LostBattle.h"
#include "game/MyCallback.h"
#include "game/PkServerConst.h"
#include "rpc/RpcErrors.h"
#include "rpc/RpcResult.h"
#include "rpc/RpcThreadPool.h"
#include "rpc/RpcUdpDuplexClient.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/ViewManager.h"
#include "update/UpdateManager.h"

// A repeating system timer: every period it starts `tick` on a thread of its own, so a tick
// waiting for its reply does not hold back the next one. Stop may be called from a tick; Join
// (which waits for the ticks in flight) only from elsewhere.
struct ConnectManager::HeartbeatTimer {
    HeartbeatTimer(int periodMs, std::function<void()> tickFn) : period(periodMs), tick(std::move(tickFn)) {
        // Started in the body, not in the initialiser list, because ticks is declared after loop
        // and must exist before Run uses it.
        loop = std::thread([this] { Run(); });
    }
    // Waits for ticks in flight, so the last owner must not let go on one of this timer's own
    // threads.
    ~HeartbeatTimer() {
        Stop();
        Join();
    }

    void Stop() {
        {
            // Setting the flag under mu keeps the loop from missing the wake-up between testing it
            // and going to sleep.
            std::scoped_lock lock(mu);
            stopped = true;
        }
        cv.notify_all();
    }
    bool Stopped() {
        std::scoped_lock lock(mu);
        return stopped;
    }
    void Join() {
        if (loop.joinable()) loop.join();
        // The loop has ended: nobody adds ticks any more.
        for (Tick& t : ticks)
            if (t.thread.joinable()) t.thread.join();
        ticks.clear();
    }

  private:
    // The thread and its list entry share the flag. It is set as the thread's last step, so
    // joining a tick marked done hardly waits.
    struct Tick {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void Run() {
        std::unique_lock lock(mu);
        for (;;) {
            // False means a full period passed without a stop. The first tick therefore comes one
            // period after the start, not at once.
            if (cv.wait_for(lock, std::chrono::milliseconds(period), [this] { return stopped; })) return;
            // mu is free while threads are joined and started, so a tick calling Stop is not held
            // up by the loop.
            lock.unlock();
            Reap();
            auto done = std::make_shared<std::atomic<bool>>(false);
            ticks.push_back({std::thread([this, done] {
                                 tick();
                                 done->store(true);
                             }),
                             done});
            lock.lock();
        }
    }
    // Joins the ticks that have finished (loop thread only).
    void Reap() {
        for (auto it = ticks.begin(); it != ticks.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = ticks.erase(it);
            } else {
                ++it;
            }
        }
    }

    const int period;
    const std::function<void()> tick;
    std::mutex mu;  // guards stopped
    std::condition_variable cv;
    bool stopped = false;
    std::thread loop;
    std::list<Tick> ticks;  // loop thread only, then Join after the loop ended
};

namespace {

// The hook is shared by the whole process rather than kept in a manager, so it needs a lock of its
// own.
std::mutex& HookLock() {
    static std::mutex m;
    return m;
}
ConnectManager::SendHook& Hook() {  // guarded by HookLock
    static ConnectManager::SendHook hook;
    return hook;
}

// Steady time, so changing the system clock neither shortens nor prolongs the back-off.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "a.b.c.d:port" -> address and port; false when either piece is unusable.
bool SplitEndpoint(const std::string& endpoint, std::string& ip, std::int32_t& port) {
    auto colon = endpoint.find(':');
    if (colon == std::string::npos) return false;
    std::string host = endpoint.substr(0, colon);
    std::string portText = endpoint.substr(colon + 1);
    in_addr a{};
    // Only a numeric IPv4 address passes; a host name is refused, not looked up.
    if (::inet_pton(AF_INET, host.c_str(), &a) != 1) return false;
    std::int32_t p = 0;
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), p);
    // The whole rest must be a number from 1 to 65535: "6100" passes, while "6100x", "0" and an
    // empty port fail. The outputs are written only after both pieces pass.
    if (ec != std::errc() || end != portText.data() + portText.size() || p <= 0 || p > 65535) return false;
    ip = host;
    port = p;
    return true;
}

}  // namespace

ConnectManager::ConnectManager() = default;

ConnectManager::~ConnectManager() {
    std::shared_ptr<HeartbeatTimer> timer;
    std::vector<std::shared_ptr<HeartbeatTimer>> old;
    {
        // Only the pointers are moved under the lock. Joining while holding it would deadlock with
        // a tick that is waiting for lock_ in Client.
        std::scoped_lock lock(lock_);
        timer = std::move(Mytimer);
        old.swap(retired_);
    }
    // Ticks use this object: wait for them before it goes.
    timer.reset();
    old.clear();
}

void ConnectManager::SetSendHookForTests(SendHook hook) {
    std::scoped_lock lock(HookLock());
    Hook() = std::move(hook);
}

void ConnectManager::SetHeartbeatTimingForTests(int intervalMs, int replyTimeoutMs) {
    intervalMs_ = intervalMs;
    replyTimeoutMs_ = replyTimeoutMs;
}

std::string ConnectManager::Ip() const {
    std::scoped_lock lock(lock_);
    return ip;
}
std::int32_t ConnectManager::Port() const {
    std::scoped_lock lock(lock_);
    return port;
}
void ConnectManager::SetDefaultAddress(const std::string& defaultIp, std::int32_t defaultPort) {
    std::scoped_lock lock(lock_);
    ip = defaultIp;
    port = defaultPort;
}
std::shared_ptr<RpcUdpDuplexClient> ConnectManager::Client() const {
    std::scoped_lock lock(lock_);
    return rpcClient;
}
bool ConnectManager::HeartbeatRunning() const {
    std::scoped_lock lock(lock_);
    return Mytimer != nullptr;
}

void ConnectManager::OnConnection() {
    std::int32_t uid = GamePlayer::Uid();
    // Ticks send this copy, so a changed player id reaches the heartbeat only at the next
    // OnConnection.
    uid_ = uid;
    std::optional<std::string> endpoint;
    if (auto ver = UpdateManager::Ins().verData(); ver && ver->data) endpoint = ver->data->rpcEndpoint;
    if (!endpoint || endpoint->empty()) {
        Logger::LogError("UpdateManager.Ins.verData.data.rpcEndpoint is NullorEmpty!");
        APP::SendLog("rpcEndpoint is NullorEmpty :" + std::to_string(uid), APP::LogType::Error);
        return;
    }
    std::string newIp;
    std::int32_t newPort = 0;
    // Throws before anything is stored, so the previous address and client stay in place.
    if (!SplitEndpoint(*endpoint, newIp, newPort))
        throw ArgumentException("rpcEndpoint is not a numeric address and port: " + *endpoint);
    {
        std::scoped_lock lock(lock_);
        ip = newIp;
        port = newPort;
    }
    Logger::LogUI("pkServer :" + fmt::format("ip:{0} , port:{1}", newIp, newPort));

    auto client = RpcUdpDuplexClient::Instance();
    // Registered before Connect, so the callback is in place before the server can call it.
    client->Callback(std::make_shared<MyCallback>());
    if (!client->Connect(newIp, newPort))
        throw TTransportException(TTransportException::Kind::NotOpen, "Could not connect to " + *endpoint);
    {
        std::scoped_lock lock(lock_);
        // Stored only once Connect has succeeded, and before the login below, because Send gets
        // its client from here.
        rpcClient = client;
    }
    Send(PkServerConst::Login, {uid});
    LostBattle::AskAfterReconnect();  // a server that restarted under a battle says it is gone
    // Login may have to join old timers whose ticks still wait for a reply, so it runs on the pool
    // and not on the main thread.
    RpcThreadPool::Post([this] { Login(); });
}

void ConnectManager::Login() {
    std::vector<std::shared_ptr<HeartbeatTimer>> old;
    {
        std::scoped_lock lock(lock_);
        old.swap(retired_);
        // A timer that is still running is kept, so a reconnection does not start a second
        // heartbeat. One stopped by a tick has left Mytimer empty and is replaced.
        if (!Mytimer)
            Mytimer = std::make_shared<HeartbeatTimer>(intervalMs_.load(), [this] { Mytimer_tick(); });
    }
    old.clear();  // timers stopped by an earlier tick: wait for their last ticks
}

void ConnectManager::Send(const std::string& interStr, std::vector<RpcValue> args) {
    // Reported before the hook and the connection are looked at, so the event goes out even if the
    // call then fails.
    if (interStr == PkServerConst::friendInvite) KochavaDemo::SendEvent(KochavaConst::addfriend, "", 0);
    SendHook hook;
    {
        std::scoped_lock lock(HookLock());
        // Copied so that it runs without HookLock; a hook may then call Send or replace the hook
        // itself.
        hook = Hook();
    }
    if (hook) {
        hook(interStr, args);
        return;
    }
    try {
        auto client = Client();
        if (!client) throw ArgumentException("Rpc connection is closed");
        if (args.empty())
            client->Service(interStr);
        else
            client->Service(interStr, std::move(args));
    } catch (const std::exception& e) {
        std::string text = std::string("Send:") + e.what();
        Logger::LogError(text);
        APP::SendLog(text, APP::LogType::Log);
    }
}

void ConnectManager::Close() {
    std::shared_ptr<RpcUdpDuplexClient> client;
    {
        std::scoped_lock lock(lock_);
        // Leaves the member null, so later sends and ticks fail as not connected and a second
        // Close does nothing. A tick that already holds the client keeps it alive until its call
        // returns.
        client = std::move(rpcClient);
    }
    if (client) client->Close();
}

void ConnectManager::StopTimer() {
    std::scoped_lock lock(lock_);
    // Overlapping ticks can all get here; the first one retires the timer and the others find
    // none.
    if (!Mytimer) return;
    Mytimer->Stop();
    // May run on one of the timer's own ticks, which cannot wait for itself: joined later.
    retired_.push_back(std::move(Mytimer));
}

void ConnectManager::SetReconnectBackoffForTests(int firstMs) {
    firstBackoffMs_ = firstMs;
    ResetBackoff();
}

// Runs on a tick thread after a good heartbeat as well as on the main thread. Clearing asking_
// also means that a prompt still open at that moment is not counted as declined when it closes
// later.
void ConnectManager::ResetBackoff() {
    asking_ = false;
    declines_ = 0;
    quietUntilMs_ = 0;
}

void ConnectManager::Declined() {
    const int n = ++declines_;
    std::int64_t wait = firstBackoffMs_.load();
    // Doubles once for each decline after the first and stops at the limit, so a long row of
    // declines cannot overflow. With a first wait of 50000 the third decline reaches 200000, which
    // the next line cuts to 120000.
    for (int i = 1; i < n && wait < kMaxBackoffMs; ++i) wait *= 2;
    // A first wait set above the limit is kept as it is: 200000 stays 200000.
    wait = std::min<std::int64_t>(wait, std::max(kMaxBackoffMs, firstBackoffMs_.load()));
    quietUntilMs_ = SteadyMs() + wait;
    Logger::Log("reconnection declined; asking again in " + std::to_string(wait / 1000) + " s");
}

void ConnectManager::StopHeartbeatForTests() {
    std::shared_ptr<HeartbeatTimer> timer;
    std::vector<std::shared_ptr<HeartbeatTimer>> old;
    {
        std::scoped_lock lock(lock_);
        timer = std::move(Mytimer);
        old.swap(retired_);
    }
    timer.reset();
    old.clear();
}

void ConnectManager::Mytimer_tick() {
    if (!APP::Ins().isPlaying) {
        // Only asks the timer to stop and sets it aside; the next Login or the destructor joins
        // it.
        StopTimer();
        return;
    }
    Logger::Log("Mytimer_tick");
    std::shared_ptr<RpcResult> rs;
    try {
        // Fetched anew on each tick, so the timer follows a reconnection to its new client without
        // being restarted.
        auto client = Client();
        if (!client) throw ArgumentException("Rpc connection is closed");
        rs = client->InvokeSync(PkServerConst::Heartbeat, {uid_.load()}, replyTimeoutMs_.load());
    } catch (const std::exception& e) {
        Logger::Log(std::string("Mytimer_tick：") + e.what());
        TickFailed("rs==null Connection failuer!");
        return;
    }
    if (!rs) {
        TickFailed("rs==null Connection failuer!");
        return;
    }
    std::int64_t value = 0;
    try {
        value = rs->Get<std::int64_t>();
    } catch (const std::exception& e) {
        // A reply that cannot be read as an integer counts as neither success nor failure: the
        // connected flag, the counters and the prompt stay as they are.
        Logger::Log(std::string("Mytimer_tick：") + e.what());
        return;
    }
    Logger::LogDebug(" result!" + std::to_string(value));
    // Only a positive value is a success; zero and negative values are treated like a missing
    // reply.
    if (value > 0) {
        failuerCount = 0;
        isConnected = true;
        ResetBackoff();
        Logger::Log("Connection success!");
        return;
    }
    TickFailed("Connection failuer!");
}

void ConnectManager::TickFailed(const std::string& message) {
    isConnected = false;
    Logger::LogError(message);
    AskReconnect();
}

void ConnectManager::AskReconnect() {
    // Ticks can fail at the same time on several threads. Posting puts their checks one after
    // another on the main thread, so the second finds the first one's prompt open and leaves.
    PostToMain([this] {
        ViewManager& views = ViewManager::Ins();
        // True for a common prompt opened by other code too; this failure then asks nothing, and a
        // later one tries again.
        if (views.isShow(ViewDef::CommonPrompt)) return;
        // Our prompt went away without its confirmation (its close button, the back key): the
        // player said not now.
        if (asking_) {
            asking_ = false;
            // Sets the quiet time that the next check reads, so the failure that notices the
            // closed prompt does not reopen it. With the default first wait, the first failure at
            // least 15 s later does.
            Declined();
        }
        if (SteadyMs() < quietUntilMs_.load()) return;
        TextTips tips;
        tips.text = StrUtils::GetStr(29);
        tips.entAction = [this] { Reconnect(); };
        asking_ = true;
        views.open(ViewDef::CommonPrompt, {TipsType::Text, tips});
    });
}

void ConnectManager::Reconnect() {
    // Confirming also closes the prompt; without this reset the next failed tick would take that
    // for a decline.
    asking_ = false;
    ResetBackoff();
    Close();
    if (failuerCount < 2) {
        // Counted before the attempt, so one that throws counts too. Without a good heartbeat in
        // between, the first two confirmations take the count to 1 and 2, and the third restarts
        // the application.
        ++failuerCount;
        try {
            OnConnection();
        } catch (const std::exception& e) {
            // No client now: the next heartbeat fails and offers the reconnection again.
            Logger::LogError(std::string("OnConnection:") + e.what());
        }
    } else {
        failuerCount = 0;
        APP::Ins().Restart();
    }
}
