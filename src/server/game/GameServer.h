#pragma once
// The reference game server: keeps every logged-in player's address, answers heartbeats, matches
// ranked rooms (robots fill them), runs friends' rooms and invitations, plays battles of ten
// questions with robots answering at the room level's accuracy, and answers status queries.
// Start (or Bind and Run) and Stop from one thread; the game itself runs on one thread of its own, so its
// state needs no locks.
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "rpc/PlayerList.h"
#include "server/game/GameDirectory.h"
#include "server/game/GamePace.h"
#include "server/game/GameRpcServer.h"
#include "server/game/GameTables.h"
#include "server/game/HeldFees.h"

struct GameServerOptions {
    std::string host = "127.0.0.1";  // numeric address to bind
    int port = 0;                    // 0 picks a free port
    std::string assetsDir = "assets";
    GamePace pace = GamePace::Normal();
    std::uint32_t seed = 0;              // robots' choices; 0 draws one
    GameDirectory* directory = nullptr;  // players and robots; nullptr: a built-in robot list
    // Where the entry fees of running ranked battles are journalled, so that a server that died
    // gives them back when it starts again; empty: kept in memory (given back at Stop only).
    std::string feeJournal;
};

class GameServer {
  public:
    static constexpr int kQuestionsPerBattle = 10;
    static constexpr std::size_t kRankedRoomSize = 8;  // the client counts a room of 8 as full
    static constexpr std::size_t kFriendsRoomSize = 2;
    // Status queries: ids answered per datagram, whatever number of queries it carries, and
    // queries per session (a burst, then a steady rate per second). A friends list asks once
    // when it opens and again when it is rebuilt.
    static constexpr std::size_t kMaxStatusIdsPerDatagram = 200;
    static constexpr double kStatusQueryBurst = 4;
    static constexpr double kStatusQueriesPerSecond = 2;
    // errorCode sent to a player whose battle call names a battle this server does not run (it
    // restarted under the player): the client says so and goes back to the menu.
    static constexpr std::int32_t kErrorNoBattle = 2;

    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Bind, then Run; an error text on failure.
    std::optional<std::string> Start(const GameServerOptions& options);
    // Reads the tables and binds the socket: port() is known from here on, and datagrams wait
    // in the socket until Run. The directory is not used before Run.
    std::optional<std::string> Bind(const GameServerOptions& options);
    // Starts the game thread.
    void Run();
    void Stop();
    int port() const { return rpc_ ? rpc_->LocalPort() : 0; }
    std::uint64_t Malformed() const { return rpc_ ? rpc_->Malformed() : 0; }
    std::uint64_t Refused() const { return rpc_ ? rpc_->Refused() : 0; }
    int ReceiveBufferBytes() const { return rpc_ ? rpc_->ReceiveBufferBytes() : 0; }
    // Players logged in now (any thread; waits for the game thread).
    int OnlineCount();

  private:
    using Endpoint = GameRpcServer::Endpoint;
    using Clock = std::chrono::steady_clock;
    enum class RoomKind { Ranked, Friends };
    enum class Stage { Waiting, Battle, Ended };

    struct Member {
        std::int32_t id = 0;
        bool robot = false;
        std::string name;
        std::string photo;
    };
    struct Room {
        std::string id;
        RoomKind kind = RoomKind::Ranked;
        int level = 0;
        std::int32_t master = 0;
        Stage stage = Stage::Waiting;
        std::vector<Member> members;
        std::uint64_t epoch = 0;  // bumped at every step of a battle: stale timers see the change
        bool filling = false;     // robots are on their way
        bool starting = false;    // full: the first question is on its way
        std::vector<GameQuestion> questions;
        int mark = 0;  // 1-based place of the question asked last
        bool open = false;
        bool ending = false;
        std::vector<std::int32_t> answered;  // in arrival order
        int rightCount = 0;
        std::set<std::pair<std::int32_t, std::int32_t>> firedProps;  // (player, prop)
    };
    struct Online {
        Endpoint ep;
        Clock::time_point lastSeen;
        std::string roomId;
        std::int32_t published = 0;               // status last given to the directory
        double statusTokens = kStatusQueryBurst;  // status queries it may make now
        Clock::time_point tokensAt;
        std::uint64_t statusDatagram = 0;  // the datagram its last status query came in
        std::size_t statusIds = 0;         // ids of that datagram answered so far
    };
    struct Invitation {
        std::int32_t inviter = 0;
        std::string roomId;
        Clock::time_point at;
    };

    void RegisterMethods();
    void After(std::chrono::milliseconds delay, std::function<void()> fn);
    void Sweep();
    std::chrono::milliseconds SweepEvery() const;

    // Who sent this: the uid logged in from `from`, which must be `uid`.
    Online& Sender(const Endpoint& from, std::int32_t uid);
    void LogIn(const Endpoint& from, std::int32_t uid);
    void LogOut(std::int32_t uid);
    // Takes one status query from the session's allowance; false when it is spent.
    bool TakeStatusQuery(Online& o);
    void Push(std::int32_t uid, const std::string& method, std::vector<RpcValue> args);
    std::int32_t StatusOf(std::int32_t id);
    void Publish(std::int32_t uid);

    Room* Find(const std::string& roomId);
    Room* RoomOf(std::int32_t uid);
    // The room of a player in a running battle; refused when there is none.
    Room& BattleRoomOf(std::int32_t uid);
    Room& NewRoom(RoomKind kind, int level, std::int32_t master);
    void Join(Room& room, const Member& m);
    void Leave(std::int32_t uid);
    void Broadcast(Room& room, const std::string& method, std::vector<RpcValue> args);
    void SendRoomList(Room& room);
    PlayerList ListOf(const Room& room);
    bool HasRealPlayers(const Room& room) const;
    // Tells a player in no room that the battle it asks about is not here.
    void NoBattle(std::int32_t uid);
    bool RefundFee(std::int32_t uid, std::int32_t coins);

    void FillWithRobots(const std::string& roomId);
    void StartWhenFull(Room& room);
    void StartBattle(Room& room);
    void Ask(Room& room);
    void SendQuestion(Room& room, std::int32_t uid);
    void Answer(Room& room, std::int32_t id, std::int32_t questId, bool right);
    void EndQuestion(const std::string& roomId, std::uint64_t epoch);
    void EndBattle(const std::string& roomId, std::uint64_t epoch);
    bool AllAnswered(const Room& room) const;
    double Accuracy(const Room& room) const;
    int Between(std::chrono::milliseconds lo, std::chrono::milliseconds hi);

    GameServerOptions options_;
    GameTables tables_;
    std::unique_ptr<GameDirectory> ownDirectory_;
    GameDirectory* directory_ = nullptr;

    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::unique_ptr<GameRpcServer> rpc_;
    std::unique_ptr<HeldFees> fees_;
    std::map<asio::steady_timer*, std::unique_ptr<asio::steady_timer>> timers_;
    std::thread thread_;

    // Game state: the game thread only.
    std::mt19937 rng_;
    std::mt19937_64 roomIds_;
    std::map<Endpoint, std::int32_t> peers_;
    std::unordered_map<std::int32_t, Online> online_;
    std::map<std::string, Room> rooms_;
    std::unordered_map<std::int32_t, Invitation> invitations_;                           // by invited player
    std::map<std::pair<std::int32_t, std::int32_t>, Clock::time_point> friendRequests_;  // (from, to)
};
