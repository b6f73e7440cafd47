/*
 * Gives tests two ways to stand in for a player. With the framework client, server calls reach a
 * GameCallbackRecorder on the client's reading thread; each is appended to one list under a mutex,
 * and the test thread polls copies of that list. RawGamePeer works below the client: a request is
 * encoded to a frame, a four-byte length goes before it, and the two travel as one datagram. On
 * the way back those four bytes are skipped before the frame is parsed, and Expect picks out the
 * request a test is waiting for.
 */
#pragma once
// Players for the game server's tests: a client made from the RPC framework with a recording
// "GameCallback" service, and a raw UDP peer that sends and reads exact frames.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rpc/PlayerList.h"
#include "rpc/RpcBody.h"
#include "rpc/RpcCatalog.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcTypes.h"
#include "rpc/RpcUdpDuplexClient.h"
#include "rpc/StringHashCode.h"
#include "support/WaitFor.h"

// One server call as the client saw it.
struct GameCall {
    // The defaults let a call without arguments be written as GameCall{"kickOutMe"}. room and
    // players are not parameters, so the two methods that use them fill them in before the record
    // is added.
    explicit GameCall(std::string m, std::vector<std::int32_t> i = {}, std::string t = {})
        : method(std::move(m)), ints(std::move(i)), text(std::move(t)) {}
    std::string method;
    std::vector<std::int32_t> ints;  // integer and boolean arguments, in order
    std::string text;                // the string argument, if any
    PlayerList room;                 // playersInRoom
    std::vector<RpcPlayer> players;  // friendStatus
};

// A new server call needs both a method here and an entry in ServiceInfo. The name given to Add is
// a separate string, and it is the one Calls, Count and WaitCall match.
class GameCallbackRecorder : public RpcHandler {
  public:
    void inviteJoinRoom(std::int32_t playerid, std::string roomid) {
        Add(GameCall{"inviteJoinRoom", {playerid}, roomid});
    }
    void inviteJoinRoomConfirm(std::int32_t playerid, std::int32_t status) {
        Add(GameCall{"inviteJoinRoomConfirm", {playerid, status}});
    }
    void playersInRoom(PlayerList players) {
        GameCall c{"playersInRoom"};
        c.room = std::move(players);
        Add(std::move(c));
    }
    void kickOutMe() { Add(GameCall{"kickOutMe"}); }
    void addFriend(std::int32_t sourceid, std::int32_t targetid) {
        Add(GameCall{"addFriend", {sourceid, targetid}});
    }
    void addFriendConfirm(std::int32_t targetid, std::int32_t statu) {
        Add(GameCall{"addFriendConfirm", {targetid, statu}});
    }
    // The argument is dropped, so tests can count heartbeats but not read their value.
    void heartbeat(std::int64_t) { Add(GameCall{"heartbeat"}); }
    void unleashProp(std::int32_t playerid, std::int32_t propid) {
        Add(GameCall{"unleashProp", {playerid, propid}});
    }
    void question(std::int32_t questid, std::int32_t questiMark, std::int32_t currentPlayerid) {
        // Recorded before the hook runs, so a hook that looks at Calls() already finds this
        // question.
        Add(GameCall{"question", {questid, questiMark, currentPlayerid}});
        // The hook is copied under the lock and run after it is released. mu_ is not recursive, so
        // a hook that used this recorder while it was held would deadlock. The copy also stays
        // valid if OnQuestion replaces the hook meanwhile, which means a run already begun can
        // finish after the hook was cleared.
        std::function<void(std::int32_t, std::int32_t)> hook;
        {
            std::scoped_lock lock(mu_);
            hook = onQuestion_;
        }
        if (hook) hook(questid, questiMark);
    }
    void gameEnd(std::int32_t currentPlayerId) { Add(GameCall{"gameEnd", {currentPlayerId}}); }
    // correct is stored as 1 or 0 so that a test can sum ints[2] to count right answers: (7, 12,
    // true, 1) becomes {7, 12, 1, 1}.
    void playerRank(std::int32_t playerid, std::int32_t questid, bool correct, std::int32_t rank) {
        Add(GameCall{"playerRank", {playerid, questid, correct ? 1 : 0, rank}});
    }
    void createdRoomSuccess(std::string roomid) { Add(GameCall{"createdRoomSuccess", {}, roomid}); }
    void questionEnd() { Add(GameCall{"questionEnd"}); }
    void errorCode(std::int32_t code, std::int32_t playerid) { Add(GameCall{"errorCode", {code, playerid}}); }
    void friendStatus(std::vector<RpcPlayer> list) {
        GameCall c{"friendStatus"};
        c.players = std::move(list);
        Add(std::move(c));
    }

    const RpcServiceInfo* ServiceInfo() const override {
        using R = GameCallbackRecorder;
        // Built once, on the first call, and shared by all recorders, so the returned pointer
        // outlives each of them.
        static const RpcServiceInfo info{
            "GameCallback",
            "GameCallbackRecorder",
            {RpcMethod("inviteJoinRoom", &R::inviteJoinRoom),
             RpcMethod("inviteJoinRoomConfirm", &R::inviteJoinRoomConfirm),
             RpcMethod("playersInRoom", &R::playersInRoom), RpcMethod("kickOutMe", &R::kickOutMe),
             RpcMethod("addFriend", &R::addFriend), RpcMethod("addFriendConfirm", &R::addFriendConfirm),
             RpcMethod("heartbeat", &R::heartbeat), RpcMethod("unleashProp", &R::unleashProp),
             RpcMethod("question", &R::question), RpcMethod("gameEnd", &R::gameEnd),
             RpcMethod("playerRank", &R::playerRank), RpcMethod("createdRoomSuccess", &R::createdRoomSuccess),
             RpcMethod("questionEnd", &R::questionEnd), RpcMethod("errorCode", &R::errorCode),
             RpcMethod("friendStatus", &R::friendStatus)}};
        return &info;
    }

    // Runs on the client's reading thread for every question received.
    void OnQuestion(std::function<void(std::int32_t questId, std::int32_t mark)> hook) {
        // Replaces the earlier hook; an empty function turns it off.
        std::scoped_lock lock(mu_);
        onQuestion_ = std::move(hook);
    }
    // Returns a copy, so the caller can walk it while the reading thread appends. Calls are only
    // ever added at the end, so a size taken earlier marks where later calls begin.
    std::vector<GameCall> Calls() const {
        std::scoped_lock lock(mu_);
        return calls_;
    }
    // Takes no lock of its own: Calls() locks mu_, and holding it here as well would deadlock.
    std::vector<GameCall> Calls(const std::string& method) const {
        std::vector<GameCall> out;
        for (auto& c : Calls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    // Counts since the recorder was made, so after a third battle the count for "gameEnd" is 3,
    // not 1.
    int Count(const std::string& method) const { return static_cast<int>(Calls(method).size()); }
    // Waits for the first call of `method` for which `pred` holds.
    std::optional<GameCall> WaitCall(
        const std::string& method, std::function<bool(const GameCall&)> pred = nullptr,
        std::chrono::milliseconds deadline = std::chrono::milliseconds(10000)) const {
        std::optional<GameCall> found;
        WaitFor(
            [&] {
                // Each try scans from the start, so a call that came before the wait also counts,
                // and a second wait with the same arguments finds the same call again. pred runs
                // on a copy, without mu_ held.
                for (auto& c : Calls(method))
                    if (!pred || pred(c)) {
                        found = c;
                        return true;
                    }
                return false;
            },
            deadline);
        return found;
    }

  private:
    void Add(GameCall c) {
        std::scoped_lock lock(mu_);
        calls_.push_back(std::move(c));
    }
    mutable std::mutex mu_;  // guards calls_ and onQuestion_
    std::vector<GameCall> calls_;
    std::function<void(std::int32_t, std::int32_t)> onQuestion_;
};

// A frame as any peer would write it.
inline std::vector<std::uint8_t> GameFrame(std::int32_t key, std::uint8_t type, std::int32_t seq,
                                           const std::vector<std::uint8_t>& body) {
    // body goes in as given, with no check against key, so a test can build frames whose arguments
    // do not fit the method.
    RpcBody b;
    b.head.serviceMethodName = key;
    b.head.type = type;
    b.head.seqid = seq;
    b.head.makeToBinary();
    b.binary = body;
    return b.ToBinary();
}
inline std::vector<std::uint8_t> GameEnvelope(const std::vector<std::uint8_t>& frame) {
    // The length is big-endian and leaves out its own four bytes: a frame of 300 bytes gets 0, 0,
    // 1, 44 and makes a datagram of 304.
    const auto n = static_cast<std::uint32_t>(frame.size());
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                  static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}
// The envelope of a request to `wireName` with `args`, encoded by the framework.
inline std::vector<std::uint8_t> GameRequest(const std::string& wireName, std::vector<RpcValue> args,
                                             std::uint8_t type = 4, std::int32_t seq = 1) {
    RpcRequest r;
    r.reqArgs = std::move(args);
    r.seqId = seq;
    r.serviceMethodName = StringHashCode(wireName);
    r.requestType = type;
    // Encode comes after the fields it works from are set, and r.body is read only after it. A
    // test that matches answers to requests passes its own seq, since the default is 1 for each
    // request.
    r.Encode();
    return GameEnvelope(r.body->ToBinary());
}

// A bare UDP socket on 127.0.0.1 talking to the server at `serverPort`.
class RawGamePeer {
  public:
    explicit RawGamePeer(int serverPort) : serverPort_(serverPort) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // sin_port stays 0, so the system picks a free port and each peer is a sender of its own
        // to the server.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~RawGamePeer() { ::close(fd_); }
    // The destructor closes fd_, so a copy would close the same descriptor twice.
    RawGamePeer(const RawGamePeer&) = delete;
    RawGamePeer& operator=(const RawGamePeer&) = delete;

    // Sends exactly these bytes as one datagram and adds no length, so a well-formed frame must
    // pass through GameEnvelope first.
    void Send(const std::vector<std::uint8_t>& datagram) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(serverPort_));
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    void Call(const std::string& wireName, std::vector<RpcValue> args) {
        Send(GameRequest(wireName, std::move(args)));
    }

    // The next datagram as it came, within the deadline; empty when none came.
    std::vector<std::uint8_t> ReceiveDatagram(int timeoutMs = 5000) {
        // recv would block on this socket, so poll bounds the wait.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return {};
        // Larger than any UDP payload over IPv4, so no datagram is cut short.
        std::vector<std::uint8_t> buf(65536);
        ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        buf.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return buf;
    }
    // The next frame within the deadline, or nullptr.
    std::shared_ptr<RpcBody> ReceiveFrame(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return nullptr;
        std::vector<std::uint8_t> buf(65536);
        ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        // Covers a failed recv (-1) and a datagram too short for the length, for which n - 4 would
        // wrap to a huge size. The length itself is not compared with n.
        if (n < 4) return nullptr;
        return RpcBody::FromBuffer(buf.data() + 4, static_cast<std::size_t>(n) - 4);
    }
    // Reads frames until a request for `wireName` arrives; its decoded arguments, or nothing.
    std::optional<std::vector<RpcValue>> Expect(const std::string& wireName, int timeoutMs = 5000) {
        const RpcCatalogEntry* entry = RpcCatalog::FindByName(wireName);
        // One deadline for the whole wait, so a stream of other frames cannot extend it.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // The cast rounds down, so with 0.4 ms left it gives 0 and poll would not wait at all;
            // adding 1 avoids that.
            auto frame = ReceiveFrame(static_cast<int>(left.count()) + 1);
            if (!frame) return std::nullopt;
            // Frames for other methods are dropped for good, so calls to Expect must follow the
            // order in which the requests arrive. A name not in the catalog matches no frame.
            if (entry == nullptr || frame->head.serviceMethodName != entry->key) continue;
            RpcRequest r;
            r.body = frame;
            r.Decode(entry->params);
            return r.reqArgs;
        }
        return std::nullopt;
    }

  private:
    int fd_ = -1;
    int serverPort_ = 0;
};
