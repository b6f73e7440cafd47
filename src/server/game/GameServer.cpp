/*
 * Runs quiz rooms and battles for logged-in players on one io thread, which is why sessions, rooms
 * and timers need no locks. Bind loads the tables and takes the port, Run starts the thread, and
 * Stop refunds fees still held and joins it. Client calls reach the handlers in RegisterMethods,
 * which match the caller's address to its uid, change the session or room, and answer mostly by
 * one-way pushes. A battle moves from StartBattle to Ask, Answer and EndQuestion, then back to Ask
 * or on to EndBattle, with timers between the steps. A timer looks its room up again by id, and a
 * battle's timers also compare the room's epoch, so one that has been overtaken does nothing.
 */
#include "server/game/GameServer.h"

#include <asio/post.hpp>

#include <algorithm>
#include <future>

#include "engine/DebugLog.h"
#include "rpc/Codec.h"
#include "rpc/RpcClock.h"

namespace {

// A player's state as the server reports it (the client's FriendsStatus values).
constexpr std::int32_t kStandby = 1;  // in a friends' room, waiting
constexpr std::int32_t kFight = 2;    // in a battle
constexpr std::int32_t kGameEnd = 3;  // battle over, still on the settlement
// Online but in no room.
constexpr std::int32_t kIdle = 4;
constexpr std::int32_t kMatching = 6;  // in a ranked room, waiting
constexpr std::int32_t kOffline = 8;

// A question not acknowledged within this time is only logged: the battle goes on, and the client
// can ask for the question again through getQuestionByIndex.
constexpr std::chrono::milliseconds kQuestionReplyWait{2000};
// The longest gap between sweeps; SweepEvery shortens it when sessions may idle for less than ten
// seconds.
constexpr std::chrono::milliseconds kSweepEvery{5000};
// Applies to room invitations and friend requests alike. Sweep does the expiring, so an entry can
// outlive this by up to one sweep interval.
constexpr std::chrono::seconds kInvitationLife{60};

const std::string kCb = "GameCallback.";

// A status report names a player and a state only: the client takes nothing else from it, and
// a reply of this size stays within a small factor of the query that asked for it (15 bytes per
// id answered against 4 bytes per id asked). It travels as an RpcPlayer struct whose name and
// photo are left out, which every reader of that record accepts.
class StatusEntry : public RpcSerializable {
  public:
    static constexpr const char* kTypeName = "RpcPlayer";
    std::int32_t Id = 0;
    std::int32_t Status = 0;
    // Built on first use and deliberately never deleted, so the reference stays valid even while
    // other statics are being destroyed at exit.
    static const RecordInfo& StaticInfo() {
        static const RecordInfo* info = [] {
            auto* i = new RecordInfo(kTypeName, [] { return RpcRecordPtr(std::make_shared<StatusEntry>()); });
            // The numbers are those of the full player record, not positions in this class: Status
            // stays 4 although it is the second field here.
            RpcRecordFields<&StatusEntry::Id, &StatusEntry::Status>::Register(*i, {{1, "Id"}, {4, "Status"}});
            return i;
        }();
        return *info;
    }
    const RecordInfo& Info() const override { return StaticInfo(); }
};

// Index and type must agree with the parameter list given to Method for the same call. An index
// past the end throws from at() instead of reading beyond the arguments.
template <class T>
T Arg(std::vector<RpcValue>& args, std::size_t i) {
    return FromRpcValue<T>(args.at(i));
}

}  // namespace

GameServer::GameServer() = default;

// A std::thread destroyed while still joinable ends the process, so the thread has to be joined
// here at the latest.
GameServer::~GameServer() {
    Stop();
}

// On an error no thread has been started, and the text from Bind is handed on.
std::optional<std::string> GameServer::Start(const GameServerOptions& options) {
    if (auto err = Bind(options)) return err;
    Run();
    return std::nullopt;
}

// Prepares everything but the thread, so a problem with the tables or the port is reported to the
// caller directly. After a failure rpc_ is empty and Bind may be tried again.
std::optional<std::string> GameServer::Bind(const GameServerOptions& options) {
    if (rpc_) return "the game server is already bound";
    options_ = options;
    if (auto err = GameTables::Load(options_.assetsDir, kQuestionsPerBattle, tables_)) return err;
    if (options_.directory == nullptr) {
        ownDirectory_ = BuiltInDirectory();
        directory_ = ownDirectory_.get();
    } else {
        // Only the pointer is kept, so a directory passed in must outlive this server, including
        // Stop, which still refunds fees and sets statuses through it.
        directory_ = options_.directory;
    }
    std::random_device rd;
    // A non-zero seed makes question picks, robot choices and delays repeatable. Room ids have
    // their own generator, seeded from the random device even then.
    rng_.seed(options_.seed != 0 ? options_.seed : rd());
    roomIds_.seed((std::uint64_t(rd()) << 32) ^ rd());

    // Stop leaves the io_context stopped, and run() on a stopped context returns at once; without
    // this a second start would have a thread that ends immediately.
    io_.restart();
    rpc_ = std::make_unique<GameRpcServer>(io_);
    if (auto err = rpc_->Bind(options_.host, options_.port)) {
        // rpc_ doubles as the "already bound" mark, so it must not survive a failed bind.
        rpc_.reset();
        return err;
    }
    // Handlers must be in place before the server starts receiving, which happens only in the work
    // that Run posts.
    RegisterMethods();
    fees_ = std::make_unique<HeldFees>(options_.feeJournal);
    return std::nullopt;
}

bool GameServer::RefundFee(std::int32_t uid, std::int32_t coins) {
    return directory_->Refund(uid, coins);
}

// Does nothing before a successful Bind or when the thread already runs.
void GameServer::Run() {
    if (!rpc_ || thread_.joinable()) return;
    // Keeps run() from returning whenever there happens to be no timer or receive outstanding.
    work_.emplace(io_.get_executor());
    // Posted before the thread exists, so this is queued and runs on the game thread. Refunding
    // before receiving starts means no new battle can hold a fee until the left-over ones have
    // been dealt with.
    asio::post(io_, [this] {
        // The store is open by now: fees of battles an earlier run never ended go back first.
        fees_->RefundLeftOvers(
            [this](std::int32_t uid, std::int32_t coins) { return RefundFee(uid, coins); });
        rpc_->Start();
        After(SweepEvery(), [this] { Sweep(); });
    });
    thread_ = std::thread([this] { io_.run(); });
    DebugLog::Log("game server on " + options_.host + ":" + std::to_string(rpc_->LocalPort()));
}

// Can be called repeatedly: without a running thread it only clears what is left. It joins the
// game thread, so it must be called from a different one.
void GameServer::Stop() {
    if (thread_.joinable()) {
        asio::post(io_, [this] {
            rpc_->Close();
            // Battles still running never end: their fees go back.
            fees_->RefundAll([this](std::int32_t uid, std::int32_t coins) { return RefundFee(uid, coins); });
            // Nobody is playing here any more: the directory must not go on showing them in a
            // room or a battle.
            for (const auto& [uid, o] : online_) directory_->SetStatus(uid, kOffline);
            // cancel() only queues the completion handlers and never runs them inline, so timers_
            // does not change under this loop.
            for (auto& [raw, t] : timers_) t->cancel();
            io_.stop();
        });
        work_.reset();
        thread_.join();
    }
    // The game thread has been joined, so this thread may now touch the state that otherwise
    // belongs to it.
    timers_.clear();
    rpc_.reset();
    peers_.clear();
    online_.clear();
    rooms_.clear();
    invitations_.clear();
    friendRequests_.clear();
}

// Counts on the io thread and waits for the result, since online_ may be read only there. Called
// on the io thread itself it would wait for itself for ever. Gives 0 when the server is not
// running.
int GameServer::OnlineCount() {
    if (!thread_.joinable()) return 0;
    std::promise<int> count;
    auto result = count.get_future();
    asio::post(io_, [&] { count.set_value(static_cast<int>(online_.size())); });
    return result.get();
}

// Runs fn once on the io thread after the delay. Destroying a steady_timer cancels its wait, so
// timers_ owns it until the completion handler removes it. What fn captures must still be valid by
// then, which is why callers capture room ids and uids rather than references to rooms or
// sessions.
void GameServer::After(std::chrono::milliseconds delay, std::function<void()> fn) {
    auto timer = std::make_unique<asio::steady_timer>(io_, delay);
    asio::steady_timer* raw = timer.get();
    timers_[raw] = std::move(timer);
    raw->async_wait([this, raw, fn = std::move(fn)](const asio::error_code& ec) {
        // Comes before the error check so that a cancelled timer is removed as well; its fn is
        // then not run.
        timers_.erase(raw);
        if (ec) return;
        // Nothing may escape into the io loop: it would end the game thread.
        try {
            fn();
        } catch (const std::exception& e) {
            DebugLog::LogError(std::string("game server: timer: ") + e.what());
        }
    });
}

// Both ends are included. An empty or reversed range gives lo, because the distribution requires
// its lower bound not to exceed the upper one: from 2000 to 1500 ms the result is 2000.
int GameServer::Between(std::chrono::milliseconds lo, std::chrono::milliseconds hi) {
    if (hi <= lo) return static_cast<int>(lo.count());
    return std::uniform_int_distribution<int>(static_cast<int>(lo.count()),
                                              static_cast<int>(hi.count()))(rng_);
}

// ---- sessions -------------------------------------------------------------------------------

GameServer::Online& GameServer::Sender(const Endpoint& from, std::int32_t uid) {
    // The address decides who is speaking; the uid in the arguments is only compared with it. A
    // call that passes also counts as a sign of life, so a player who keeps playing does not
    // depend on heartbeats alone.
    auto peer = peers_.find(from);
    if (peer == peers_.end()) throw GameRefused("not logged in");
    if (peer->second != uid)
        throw GameRefused("uid " + std::to_string(uid) + " is not the sender's (" +
                          std::to_string(peer->second) + ")");
    // Cannot fail: LogIn and LogOut add and remove the entries in peers_ and online_ together, so
    // a known address has a session.
    Online& o = online_.at(uid);
    o.lastSeen = Clock::now();
    return o;
}

// Keeps one session per uid and one uid per address. It first settles a session of the same uid at
// another address, then a different uid at this address, and only then creates or refreshes the
// session. A refusal is thrown before anything has been changed.
void GameServer::LogIn(const Endpoint& from, std::int32_t uid) {
    if (uid <= 0) throw GameRefused("no such player " + std::to_string(uid));
    std::optional<GamePerson> person = directory_->Find(uid);
    if (!person || person->robot) throw GameRefused("no such player " + std::to_string(uid));
    const auto now = Clock::now();
    auto it = online_.find(uid);
    if (it != online_.end() && it->second.ep != from) {
        // Someone else may hold this uid only once its session has ended: a session still
        // heard from stays where it is (a client that reconnects from a new address gets in
        // once the old session has timed out).
        if (now - it->second.lastSeen <= options_.pace.sessionIdle)
            throw GameRefused("player " + std::to_string(uid) + " is logged in from another address");
        LogOut(uid);
        // LogOut erased the entry this iterator pointed to; end() sends the code below to the
        // branch that makes a fresh session.
        it = online_.end();
    }
    // This address spoke for someone else until now: that player has left.
    if (auto peer = peers_.find(from); peer != peers_.end() && peer->second != uid) LogOut(peer->second);
    if (it != online_.end()) {
        // The session is kept, so a client that logs in again from the same address is still in
        // its room or battle.
        it->second.lastSeen = now;  // the same address announcing itself again
    } else {
        Online fresh;
        fresh.ep = from;
        fresh.lastSeen = now;
        online_[uid] = fresh;
    }
    peers_[from] = uid;
    Publish(uid);
}

// The order matters: Leave finds the room through the session entry, and the address is read from
// that entry, so it is erased only afterwards. Does nothing for a player who is not online.
void GameServer::LogOut(std::int32_t uid) {
    auto it = online_.find(uid);
    if (it == online_.end()) return;
    Leave(uid);
    peers_.erase(it->second.ep);
    online_.erase(uid);
    // Drops only the invitation addressed to this player; those the player sent stay until they
    // are used or expire.
    invitations_.erase(uid);
    // Set directly, since Publish ignores a player without a session.
    directory_->SetStatus(uid, kOffline);
    DebugLog::Log("game server: player " + std::to_string(uid) + " offline");
}

// A token bucket per session: tokens grow with time up to the burst size, and a query costs one.
// If the rate were 2 per second, 0.4 tokens would be 1.4 after half a second, so one query passes
// and 0.4 remain. The first query has no earlier time to count from and uses the initial amount.
bool GameServer::TakeStatusQuery(Online& o) {
    const auto now = Clock::now();
    if (o.tokensAt != Clock::time_point{}) {
        const double seconds = std::chrono::duration<double>(now - o.tokensAt).count();
        o.statusTokens = std::min(kStatusQueryBurst, o.statusTokens + seconds * kStatusQueriesPerSecond);
    }
    // Also moved on for a refused query: the time since the last one has already been turned into
    // tokens and must not be credited twice.
    o.tokensAt = now;
    if (o.statusTokens < 1) return false;
    o.statusTokens -= 1;
    return true;
}

// An allowance of 6 s gives a sweep every 3 s, and one of 30 s is capped at 5 s. The lower bound
// keeps a tiny allowance from turning the sweeps into a busy loop.
std::chrono::milliseconds GameServer::SweepEvery() const {
    // Often enough that an idle player is noticed within about half its allowance.
    return std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(options_.pace.sessionIdle / 2),
                      std::chrono::milliseconds(10), kSweepEvery);
}

void GameServer::Sweep() {
    const auto now = Clock::now();
    // Collected first because LogOut erases from online_, which must not happen while the loop
    // walks it.
    std::vector<std::int32_t> idle;
    for (const auto& [uid, o] : online_)
        if (now - o.lastSeen > options_.pace.sessionIdle) idle.push_back(uid);
    for (std::int32_t uid : idle) LogOut(uid);
    for (auto it = invitations_.begin(); it != invitations_.end();)
        it = now - it->second.at > kInvitationLife ? invitations_.erase(it) : std::next(it);
    for (auto it = friendRequests_.begin(); it != friendRequests_.end();)
        it = now - it->second > kInvitationLife ? friendRequests_.erase(it) : std::next(it);
    rpc_->Refusals().Flush(now);
    // Timers fire once, so a sweep has to arm the next.
    After(SweepEvery(), [this] { Sweep(); });
}

// Drops the message when the player is offline, so delayed work can push without checking that its
// player is still there. Robots never have a session either. Delivery is not confirmed.
void GameServer::Push(std::int32_t uid, const std::string& method, std::vector<RpcValue> args) {
    auto it = online_.find(uid);
    if (it == online_.end()) return;
    rpc_->Oneway(it->second.ep, kCb + method, std::move(args));
}

// Robots have no session, so someone missing from online_ is offline only if the directory does
// not know them as a robot. The rest follows from the room: the same waiting stage counts as
// matching in a ranked room and as standby in a friends' room.
std::int32_t GameServer::StatusOf(std::int32_t id) {
    Room* room = RoomOf(id);
    std::optional<GamePerson> person;
    if (!online_.count(id)) {
        person = directory_->Find(id);
        if (!person || !person->robot) return kOffline;
    }
    if (room == nullptr) return kIdle;
    switch (room->stage) {
        case Stage::Battle:
            return kFight;
        case Stage::Ended:
            return kGameEnd;
        case Stage::Waiting:
            return room->kind == RoomKind::Ranked ? kMatching : kStandby;
    }
    return kIdle;
}

// Tells the directory only when the status differs from the one last published. It is computed
// from the session's room and that room's stage, so call this after changing either.
void GameServer::Publish(std::int32_t uid) {
    auto it = online_.find(uid);
    if (it == online_.end()) return;
    const std::int32_t status = StatusOf(uid);
    if (status == it->second.published) return;
    it->second.published = status;
    directory_->SetStatus(uid, status);
}

// ---- rooms ----------------------------------------------------------------------------------

GameServer::Room* GameServer::Find(const std::string& roomId) {
    auto it = rooms_.find(roomId);
    return it == rooms_.end() ? nullptr : &it->second;
}

// The result points into rooms_ and is void once the room is erased, which Leave does when the
// last real player goes. Look the room up again after calling Leave.
GameServer::Room* GameServer::RoomOf(std::int32_t uid) {
    if (auto it = online_.find(uid); it != online_.end())
        return it->second.roomId.empty() ? nullptr : Find(it->second.roomId);
    // Robots are not online players: look them up among the rooms.
    for (auto& [id, room] : rooms_)
        for (const Member& m : room.members)
            if (m.id == uid) return &room;
    return nullptr;
}

GameServer::Room& GameServer::BattleRoomOf(std::int32_t uid) {
    Room* room = RoomOf(uid);
    // A refusal sends no reply, so a client with no room at all is told by this push; one whose
    // room is merely not in battle gets nothing.
    if (room == nullptr) NoBattle(uid);
    if (room == nullptr || room->stage != Stage::Battle) throw GameRefused("not in a battle");
    return *room;
}

void GameServer::NoBattle(std::int32_t uid) {
    Push(uid, "errorCode", {kErrorNoBattle, uid});
}

// The room starts without members. Callers must Join a real player straight away, because an
// abandoned room is erased only when a real player leaves it.
GameServer::Room& GameServer::NewRoom(RoomKind kind, int level, std::int32_t master) {
    std::string id;
    do {
        static const char kHex[] = "0123456789abcdef";
        const std::uint64_t v = roomIds_();
        id.clear();
        // Writes the lowest four bits first: 0x1f becomes "f1" followed by fourteen zeros. The id
        // is always 16 characters long.
        for (int i = 0; i < 16; ++i) id.push_back(kHex[(v >> (i * 4)) & 15]);
    } while (rooms_.count(id));
    Room& room = rooms_[id];
    room.id = id;
    room.kind = kind;
    room.level = level;
    room.master = master;
    return room;
}

bool GameServer::HasRealPlayers(const Room& room) const {
    return std::any_of(room.members.begin(), room.members.end(), [](const Member& m) { return !m.robot; });
}

// Checks neither free seats nor an earlier room: callers do both first. A real player must be
// logged in, and the room id is set before Publish because the status is worked out from it.
void GameServer::Join(Room& room, const Member& m) {
    room.members.push_back(m);
    if (!m.robot) {
        online_.at(m.id).roomId = room.id;
        Publish(m.id);
    }
}

// Takes an online player out of its room and repairs what the others depend on: the master, the
// countdown, the robots, and a question that was waiting only for this player. The room may be
// gone on return. Does nothing for someone in no room.
void GameServer::Leave(std::int32_t uid) {
    auto o = online_.find(uid);
    if (o == online_.end() || o->second.roomId.empty()) return;
    const std::string roomId = o->second.roomId;
    o->second.roomId.clear();
    Room* room = Find(roomId);
    if (room == nullptr) return;
    std::erase_if(room->members, [&](const Member& m) { return m.id == uid; });
    fees_->Release(uid);  // leaving a running battle forfeits its fee
    Publish(uid);
    // Robots alone do not keep a room alive.
    if (!HasRealPlayers(*room)) {
        rooms_.erase(roomId);  // its timers find it gone
        return;
    }
    // The room passes to the real player who joined earliest among those left; robots are passed
    // over, since they could never start a battle.
    if (room->master == uid)
        for (const Member& m : room->members)
            if (!m.robot) {
                room->master = m.id;
                break;
            }
    if (room->stage == Stage::Waiting) {
        if (room->starting) {
            room->starting = false;  // a seat is free again: the countdown starts over when full
            // The countdown already running compares this number and will find it changed, so it
            // cannot start a battle with an empty seat.
            ++room->epoch;
        }
        SendRoomList(*room);
        // While a fill timer is pending it will see the free seat by itself; a second chain of
        // timers would bring robots in twice as fast.
        if (room->kind == RoomKind::Ranked && !room->filling) FillWithRobots(room->id);
    } else if (room->stage == Stage::Battle && room->open && !room->ending && AllAnswered(*room)) {
        // The one still thinking has gone: everybody left has answered.
        room->ending = true;
        // The epoch stays as it is, so the full-time timer set by Ask is still valid too;
        // whichever fires first closes the question and the other then finds it closed.
        After(options_.pace.afterAll, [this, id = room->id, e = room->epoch] { EndQuestion(id, e); });
    }
}

PlayerList GameServer::ListOf(const Room& room) {
    PlayerList list;
    list.MasterId = room.master;
    list.RoomId = room.id;
    for (const Member& m : room.members) {
        RpcPlayer p;
        p.Id = m.id;
        // Real players travel without a name: each client asks the player service for them.
        if (m.robot) {
            p.Name = m.name;
            p.Photo = m.photo;
        }
        p.Status = StatusOf(m.id);
        list.Players.push_back(std::move(p));
    }
    return list;
}

// The arguments are copied for each player because Push consumes its own.
void GameServer::Broadcast(Room& room, const std::string& method, std::vector<RpcValue> args) {
    for (const Member& m : room.members)
        if (!m.robot) Push(m.id, method, args);
}

void GameServer::SendRoomList(Room& room) {
    Broadcast(room, "playersInRoom", {ToRpcValue(ListOf(room))});
}

// Seats one robot per timer and then calls itself again, so opponents arrive one by one. Real
// players may take seats in the meantime, so the room is examined afresh when the timer fires.
void GameServer::FillWithRobots(const std::string& roomId) {
    Room* room = Find(roomId);
    if (room == nullptr) return;
    room->filling = true;
    After(std::chrono::milliseconds(Between(options_.pace.robotJoinMin, options_.pace.robotJoinMax)),
          [this, roomId] {
              Room* r = Find(roomId);
              if (r == nullptr || r->stage != Stage::Waiting) return;
              r->filling = false;
              // The last seat was taken by a real player while this timer ran.
              if (r->members.size() >= kRankedRoomSize) return StartWhenFull(*r);
              // Only robots already in this room are left out, so the same robot may sit in
              // several rooms at once.
              std::vector<GamePerson> free;
              for (const GamePerson& p : directory_->Robots())
                  if (std::none_of(r->members.begin(), r->members.end(),
                                   [&](const Member& m) { return m.id == p.id; }))
                      free.push_back(p);
              if (free.empty()) return StartWhenFull(*r);  // as many as there are robots
              const GamePerson& pick =
                  free[std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(rng_)];
              Join(*r, Member{pick.id, true, pick.name, pick.photo});
              SendRoomList(*r);
              if (r->members.size() >= kRankedRoomSize)
                  StartWhenFull(*r);
              else
                  FillWithRobots(roomId);
          });
}

// Does not check the number of members itself: the caller decides that the room is as full as it
// will get. The starting flag allows one countdown at a time and also keeps matchingRoom from
// seating anyone else meanwhile.
void GameServer::StartWhenFull(Room& room) {
    if (room.starting) return;
    room.starting = true;
    After(options_.pace.fullToFirst, [this, id = room.id, e = room.epoch] {
        Room* r = Find(id);
        if (r == nullptr || r->stage != Stage::Waiting || r->epoch != e) return;
        StartBattle(*r);
    });
}

// ---- battles --------------------------------------------------------------------------------

bool GameServer::AllAnswered(const Room& room) const {
    // Counted over who is still in the room: someone who answered and left does not stand in
    // for someone still thinking.
    return std::all_of(room.members.begin(), room.members.end(), [&](const Member& m) {
        return std::find(room.answered.begin(), room.answered.end(), m.id) != room.answered.end();
    });
}

// The chance that a robot answers right. Level 1 gives 0.45, level 3 gives 0.59 and level 7 gives
// 0.87; from level 8 on the cap of 0.9 applies.
double GameServer::Accuracy(const Room& room) const {
    if (room.kind == RoomKind::Friends) return 0.6;
    return std::min(0.9, 0.45 + 0.07 * (room.level - 1));  // harder rooms, sharper robots
}

void GameServer::StartBattle(Room& room) {
    room.stage = Stage::Battle;
    room.starting = false;
    // Ask raises the mark before using it, so the first question is number 1.
    room.mark = 0;
    room.firedProps.clear();
    // Ask and EndQuestion index this list up to kQuestionsPerBattle, so it must hold that many
    // questions.
    room.questions = tables_.Pick(kQuestionsPerBattle, rng_);
    // Levels count from 1 and the fee list from 0, so level 3 takes the third entry. A level
    // beyond the list, like a friends' room, holds no fee.
    if (room.kind == RoomKind::Ranked && room.level >= 1 &&
        room.level <= static_cast<int>(tables_.fees.size()))
        for (const Member& m : room.members)
            if (!m.robot) fees_->Hold(m.id, tables_.fees[static_cast<std::size_t>(room.level - 1)]);
    // After the stage change, because the published status is derived from it.
    for (const Member& m : room.members)
        if (!m.robot) Publish(m.id);
    Ask(room);
}

// Sends the current question to one player, both when it is asked and when a client requests it
// again. mark counts from 1, so this needs a battle in which Ask has run. The callback captures
// only the uid, since room and session may be gone when it runs.
void GameServer::SendQuestion(Room& room, std::int32_t uid) {
    auto it = online_.find(uid);
    if (it == online_.end()) return;
    const GameQuestion& q = room.questions[static_cast<std::size_t>(room.mark - 1)];
    rpc_->Call(it->second.ep, kCb + "question", {q.id, room.mark, uid}, kQuestionReplyWait,
               [uid](bool replied) {
                   if (!replied)
                       DebugLog::LogWarning("game server: player " + std::to_string(uid) +
                                            " did not take a question");
               });
}

void GameServer::Ask(Room& room) {
    ++room.mark;
    // Makes timers left from the previous question or pause stale, so a late one cannot touch the
    // new question.
    ++room.epoch;
    room.open = true;
    room.ending = false;
    room.answered.clear();
    room.rightCount = 0;
    const GameQuestion& q = room.questions[static_cast<std::size_t>(room.mark - 1)];
    for (const Member& m : room.members)
        if (!m.robot) SendQuestion(room, m.id);

    const GamePace& pace = options_.pace;
    // The question's own limit is in seconds: a limit of 15 gives 15000 ms.
    const auto open = pace.useLimit ? std::chrono::milliseconds(q.limited * 1000) : pace.openFor;
    const double accuracy = Accuracy(room);
    for (const Member& m : room.members) {
        if (!m.robot) continue;
        // Robots answer before the question closes even if their own range is longer, as long as
        // their minimum delay fits in the open time.
        const auto latest = std::min(pace.robotAnswerMax, open);
        const auto delay = pace.banner + std::chrono::milliseconds(Between(pace.robotAnswerMin, latest));
        const bool right = std::uniform_real_distribution<double>(0, 1)(rng_) < accuracy;
        // Right or wrong is settled now and only delivered later. The epoch check drops an answer
        // whose question has ended in the meantime.
        After(delay, [this, id = room.id, e = room.epoch, robot = m.id, qid = q.id, right] {
            Room* r = Find(id);
            if (r != nullptr && r->epoch == e) Answer(*r, robot, qid, right);
        });
    }
    // Ends the question if somebody never answers. With a banner of 3 s, 10 s open and 1 s of
    // afterAll it fires after 14 s, while a robot has answered by 13 s. When everybody has
    // answered, an earlier EndQuestion overtakes it.
    After(pace.banner + open + pace.afterAll, [this, id = room.id, e = room.epoch] { EndQuestion(id, e); });
}

// Takes answers from players and robots alike; id must be a member of the room, which the callers
// see to. An answer arriving after the question closed is ignored without a refusal, since
// EndQuestion has already reported that member as wrong.
void GameServer::Answer(Room& room, std::int32_t id, std::int32_t questId, bool right) {
    if (room.stage != Stage::Battle || !room.open) return;
    const GameQuestion& q = room.questions[static_cast<std::size_t>(room.mark - 1)];
    if (questId != q.id) throw GameRefused("question " + std::to_string(questId) + " is not being asked");
    if (std::find(room.answered.begin(), room.answered.end(), id) != room.answered.end())
        throw GameRefused("question " + std::to_string(questId) + " already answered");
    room.answered.push_back(id);
    // The order of a right answer among the right ones sets its score; a wrong one's place is its
    // arrival.
    const int rank = right ? ++room.rightCount : static_cast<int>(room.answered.size());
    Broadcast(room, "playerRank", {id, questId, right, rank});
    // The ending flag keeps the early end from being scheduled twice, here or in Leave.
    if (!room.ending && AllAnswered(room)) {
        room.ending = true;
        After(options_.pace.afterAll, [this, rid = room.id, e = room.epoch] { EndQuestion(rid, e); });
    }
}

// Reached from the full-time timer of Ask and from the early one set when everybody has answered.
// The first to arrive closes the question and changes the epoch, so the other returns at the
// check.
void GameServer::EndQuestion(const std::string& roomId, std::uint64_t epoch) {
    Room* room = Find(roomId);
    if (room == nullptr || room->epoch != epoch || !room->open) return;
    room->open = false;
    const std::int32_t questId = room->questions[static_cast<std::size_t>(room->mark - 1)].id;
    // Whoever did not answer is reported wrong, so every client scores the same question for
    // every player.
    int place = static_cast<int>(room->answered.size());
    // Places continue after the answers received: with two of four answered, the missing ones are
    // reported with places 3 and 4.
    for (const Member& m : room->members)
        if (std::find(room->answered.begin(), room->answered.end(), m.id) == room->answered.end())
            Broadcast(*room, "playerRank", {m.id, questId, false, ++place});
    Broadcast(*room, "questionEnd", {});
    ++room->epoch;
    const std::uint64_t e = room->epoch;
    // The last question is followed by the same pause as the others, so its result can be seen
    // before the battle ends.
    if (room->mark < kQuestionsPerBattle) {
        After(options_.pace.betweenQuestions, [this, roomId, e] {
            Room* r = Find(roomId);
            if (r != nullptr && r->epoch == e) Ask(*r);
        });
    } else {
        After(options_.pace.betweenQuestions, [this, roomId, e] { EndBattle(roomId, e); });
    }
}

// The room stays in the Ended stage until its last real player leaves, so a client that missed
// gameEnd can still ask for it.
void GameServer::EndBattle(const std::string& roomId, std::uint64_t epoch) {
    Room* room = Find(roomId);
    if (room == nullptr || room->epoch != epoch) return;
    room->stage = Stage::Ended;
    ++room->epoch;
    for (const Member& m : room->members)
        if (!m.robot) {
            // Only ranked battles are recorded, and only for players still in the room at the end.
            if (room->kind == RoomKind::Ranked) directory_->RecordBattle(m.id, room->level);
            fees_->Release(m.id);  // the battle was played: the fee is spent
            Push(m.id, "gameEnd", {m.id});
            Publish(m.id);
        }
}

// ---- the methods clients call ---------------------------------------------------------------

void GameServer::RegisterMethods() {
    // The types each method declares below fix the order and the types its handler reads with Arg.
    const RpcType* i32 = TypeOf<std::int32_t>();
    const RpcType* str = TypeOf<std::string>();
    const RpcType* b = TypeOf<bool>();
    GameRpcServer& rpc = *rpc_;
    using A = std::vector<RpcValue>;

    // The one method that does not go through Sender, because it creates the session Sender looks
    // for.
    rpc.Method("playerServer.login", {i32}, [this](const Endpoint& from, A& a) {
        LogIn(from, Arg<std::int32_t>(a, 0));
        DebugLog::Log("game server: player " + std::to_string(Arg<std::int32_t>(a, 0)) + " logged in");
        return RpcValue();
    });
    rpc.Method("playerServer.heartbeat", {i32}, [this](const Endpoint& from, A& a) {
        // Only a logged-in player's heartbeat is answered: a client this server does not know
        // (it restarted under it) sees its heartbeat fail and reconnects, announcing itself again.
        Sender(from, Arg<std::int32_t>(a, 0));
        // Keeps the reply above zero whatever the clock says.
        return RpcValue(std::max<std::int64_t>(1, CurrentTimeMillis()));
    });
    // Two limits apply: the number of queries over time, and the number of ids answered per
    // datagram. The answer travels as a separate friendStatus push.
    rpc.Method("playerServer.queryPlayerStatus", {i32, TypeOf<std::vector<std::int32_t>>()},
               [this](const Endpoint& from, A& a) {
                   const auto uid = Arg<std::int32_t>(a, 0);
                   Online& me = Sender(from, uid);
                   if (!TakeStatusQuery(me)) throw GameRefused("too many status queries");
                   // The ids of every query in one datagram count together.
                   if (me.statusDatagram != rpc_->DatagramSerial()) {
                       me.statusDatagram = rpc_->DatagramSerial();
                       me.statusIds = 0;
                   }
                   std::vector<std::int32_t> ids = Arg<std::vector<std::int32_t>>(a, 1);
                   // If the limit were 100 and earlier queries in this datagram had used 70, a
                   // query for 50 ids would have its first 30 answered. The list is cut to what is
                   // left before it is counted, so this subtraction cannot go below zero.
                   const std::size_t left = kMaxStatusIdsPerDatagram - me.statusIds;
                   if (!ids.empty() && left == 0) throw GameRefused("status query too long");
                   if (ids.size() > left) {
                       // Noted rather than thrown, so that the ids within the limit are still
                       // answered.
                       rpc_->Refusals().Note("status query too long", std::to_string(ids.size()) +
                                                                          " ids from player " +
                                                                          std::to_string(uid) + ", " +
                                                                          std::to_string(left) + " answered");
                       ids.resize(left);
                   }
                   me.statusIds += ids.size();
                   std::vector<StatusEntry> list;
                   list.reserve(ids.size());
                   for (std::int32_t id : ids) {
                       StatusEntry p;
                       p.Id = id;
                       p.Status = StatusOf(id);
                       list.push_back(p);
                   }
                   Push(uid, "friendStatus", {ToRpcValue(list)});
                   return RpcValue();
               });
    rpc.Method("roomServer.matchingRoom", {i32, i32}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        const auto level = Arg<std::int32_t>(a, 1);
        Sender(from, uid);
        if (level < 1 || level > tables_.roomLevels)
            throw GameRefused("no room level " + std::to_string(level));
        // Comes after the level check, so a refused call leaves the player in the old room, and
        // before the search, because leaving may erase a room.
        Leave(uid);
        Room* room = nullptr;
        for (auto& [id, r] : rooms_)
            if (r.kind == RoomKind::Ranked && r.level == level && r.stage == Stage::Waiting && !r.starting &&
                r.members.size() < kRankedRoomSize) {
                room = &r;
                break;
            }
        // No waiting room of this level has a free seat, so the player opens one and the robots
        // start coming.
        if (room == nullptr) room = &NewRoom(RoomKind::Ranked, level, uid);
        Join(*room, Member{uid, false, "", ""});
        SendRoomList(*room);
        if (room->members.size() >= kRankedRoomSize)
            StartWhenFull(*room);
        else if (!room->filling)
            FillWithRobots(room->id);
        return RpcValue();
    });
    rpc.Method("roomServer.exitRoom", {i32}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        Sender(from, uid);
        Leave(uid);
        return RpcValue();
    });
    rpc.Method("roomServer.createRoom", {i32}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        Sender(from, uid);
        Leave(uid);
        Room& room = NewRoom(RoomKind::Friends, 0, uid);
        Join(room, Member{uid, false, "", ""});
        // The client needs this id to invite: pkInvite must name the room.
        Push(uid, "createdRoomSuccess", {room.id});
        SendRoomList(room);
        return RpcValue();
    });
    // Any member of a waiting friends' room may invite, not just its master. A robot accepts after
    // a delay, an online player is asked, and for anyone else the inviter is told no at once.
    rpc.Method("playerServer.pkInvite", {i32, i32, str}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        const auto friendId = Arg<std::int32_t>(a, 1);
        const auto roomId = Arg<std::string>(a, 2);
        Online& me = Sender(from, uid);
        Room* room = Find(roomId);
        if (room == nullptr || me.roomId != roomId || room->kind != RoomKind::Friends ||
            room->stage != Stage::Waiting)
            throw GameRefused("not waiting in room '" + roomId + "'");
        if (friendId == uid || room->members.size() >= kFriendsRoomSize) throw GameRefused("cannot invite");
        std::optional<GamePerson> person = directory_->Find(friendId);
        if (person && person->robot) {
            After(options_.pace.robotReply, [this, uid, roomId, robot = *person] {
                // During the delay the inviter may have left, the battle may have begun or the
                // seat may have been taken, so everything is checked again; the robot then simply
                // does not come.
                Room* r = Find(roomId);
                Room* mine = RoomOf(uid);
                if (r == nullptr || mine != r || r->stage != Stage::Waiting ||
                    r->members.size() >= kFriendsRoomSize)
                    return;
                Push(uid, "inviteJoinRoomConfirm", {robot.id, 1});
                Join(*r, Member{robot.id, true, robot.name, robot.photo});
                SendRoomList(*r);
            });
        } else if (person && online_.count(friendId)) {
            // One invitation is kept per invited player, so a newer one replaces the older.
            invitations_[friendId] = Invitation{uid, roomId, Clock::now()};
            Push(friendId, "inviteJoinRoom", {uid, roomId});
        } else {
            Push(uid, "inviteJoinRoomConfirm", {friendId, 0});  // nobody there to answer
        }
        return RpcValue();
    });
    // Any answer other than 1 counts as a refusal.
    rpc.Method("playerServer.pkInviteConfirm", {i32, i32, i32}, [this](const Endpoint& from, A& a) {
        const auto inviter = Arg<std::int32_t>(a, 0);
        const auto uid = Arg<std::int32_t>(a, 1);
        const auto answer = Arg<std::int32_t>(a, 2);
        Sender(from, uid);
        auto inv = invitations_.find(uid);
        if (inv == invitations_.end() || inv->second.inviter != inviter)
            throw GameRefused("no such invitation");
        if (answer != 1) invitations_.erase(inv);  // an acceptance waits for its joinRoom
        Push(inviter, "inviteJoinRoomConfirm", {uid, answer == 1 ? 1 : 0});
        return RpcValue();
    });
    rpc.Method("roomServer.joinRoom", {i32, str}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        const auto roomId = Arg<std::string>(a, 1);
        Sender(from, uid);
        // A private room is entered only on an invitation to it.
        auto inv = invitations_.find(uid);
        if (inv == invitations_.end() || inv->second.roomId != roomId)
            throw GameRefused("not invited to '" + roomId + "'");
        // Used up even if the room turns out to be closed or full, so another try needs a new
        // invitation.
        invitations_.erase(inv);
        Room* room = Find(roomId);
        // Checked before Leave, so a player who cannot get in keeps the present room.
        if (room == nullptr || room->stage != Stage::Waiting || room->members.size() >= kFriendsRoomSize) {
            Push(uid, "errorCode", {1, uid});
            return RpcValue();
        }
        Leave(uid);
        room = Find(roomId);  // leaving may have closed other rooms, never this one
        Join(*room, Member{uid, false, "", ""});
        SendRoomList(*room);
        return RpcValue();
    });
    rpc.Method("roomServer.beginQuestion", {i32}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        Sender(from, uid);
        Room* room = RoomOf(uid);
        // Ranked rooms start by their own countdown; a friends' room starts only when it is full
        // and its master asks.
        if (room == nullptr || room->kind != RoomKind::Friends || room->stage != Stage::Waiting ||
            room->master != uid || room->members.size() < kFriendsRoomSize)
            throw GameRefused("no room ready to start");
        StartBattle(*room);
        return RpcValue();
    });
    rpc.Method("roomServer.masterLeavePlayer", {i32}, [this](const Endpoint& from, A& a) {
        Sender(from, Arg<std::int32_t>(a, 0));  // no client sends it; nothing to do
        return RpcValue();
    });
    rpc.Method("roomServer.finisheQuestion", {i32, i32, b}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        Sender(from, uid);
        Answer(BattleRoomOf(uid), uid, Arg<std::int32_t>(a, 1), Arg<bool>(a, 2));
        return RpcValue();
    });
    // A firing is remembered per player and prop, so two players may each fire the same one.
    // StartBattle clears the record. The broadcast also goes to the player who fired.
    rpc.Method("roomServer.fireProp", {i32, i32}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        const auto prop = Arg<std::int32_t>(a, 1);
        Sender(from, uid);
        Room& room = BattleRoomOf(uid);
        if (std::find(tables_.propIds.begin(), tables_.propIds.end(), prop) == tables_.propIds.end())
            throw GameRefused("no prop " + std::to_string(prop));
        // Each prop counts once per battle; a second firing would change everybody's scores.
        if (!room.firedProps.insert({uid, prop}).second) throw GameRefused("prop already fired");
        Broadcast(room, "unleashProp", {uid, prop});
        return RpcValue();
    });
    rpc.Method("roomServer.getQuestionByIndex", {i32, i32}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        const auto index = Arg<std::int32_t>(a, 1);
        Sender(from, uid);
        Room* room = RoomOf(uid);
        if (room == nullptr) {
            NoBattle(uid);
            return RpcValue();
        }
        // Only the question now open is sent again. After the end an index past the last question
        // means gameEnd was missed: with five questions, an index of 6 brings it again.
        if (room->stage == Stage::Battle && room->open && index == room->mark) {
            SendQuestion(*room, uid);  // it was lost on the way
        } else if (room->stage == Stage::Ended && index > kQuestionsPerBattle) {
            Push(uid, "gameEnd", {uid});
        }
        return RpcValue();  // anything else is on its way already
    });
    rpc.Method("playerServer.friendInvite", {i32, i32}, [this](const Endpoint& from, A& a) {
        const auto uid = Arg<std::int32_t>(a, 0);
        const auto other = Arg<std::int32_t>(a, 1);
        Sender(from, uid);
        std::optional<GamePerson> person = directory_->Find(other);
        if (!person || other == uid) throw GameRefused("no such player " + std::to_string(other));
        if (person->robot) {
            // A robot always agrees; the confirmation says no only if the directory could not
            // store the friendship.
            After(options_.pace.robotReply, [this, uid, other] {
                const bool stored = directory_->AddFriendship(uid, other);
                Push(uid, "addFriendConfirm", {other, stored ? 1 : 0});
            });
        } else if (online_.count(other)) {
            // Keyed by asker and asked, so the direction counts. Asking again renews the time
            // instead of adding a second request.
            friendRequests_[{uid, other}] = Clock::now();
            Push(other, "addFriend", {uid, other});
        } else {
            Push(uid, "addFriendConfirm", {other, 0});
        }
        return RpcValue();
    });
    rpc.Method("playerServer.friendInviteConfirm", {i32, i32, i32}, [this](const Endpoint& from, A& a) {
        const auto source = Arg<std::int32_t>(a, 0);
        const auto target = Arg<std::int32_t>(a, 1);
        const auto answer = Arg<std::int32_t>(a, 2);
        Sender(from, target);  // the one asked answers
        // Erasing both checks the request and uses it up, so one request can be answered only
        // once.
        if (friendRequests_.erase({source, target}) == 0) throw GameRefused("no such friend request");
        // The friendship is stored only for an answer of 1; if storing fails, the asker is told
        // no.
        const bool accepted = answer == 1 && directory_->AddFriendship(source, target);
        Push(source, "addFriendConfirm", {target, accepted ? 1 : 0});
        return RpcValue();
    });
}
