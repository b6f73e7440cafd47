/*
 * Turns player requests, as body texts or path ids, into JSON answers with an HTTP status, working
 * on records in a PlayerStore and definitions in PlayerTables. A request is parsed first, by Body
 * or ParseId, and a malformed one is turned away before a transaction starts. Calls on one known
 * player then go mostly through ForPlayer, which loads the record, runs the call's lambda and
 * commits or drops its changes; Login opens its own transaction because it may have to create the
 * player. Reading calls try once without a transaction, and two thread-local flags tell them to
 * run again with one when something must be stored. Strength, task day, best places and
 * achievements are brought up to date as a side effect of these calls, so even a read can end in a
 * write.
 */
#include "server/player/PlayerEndpoints.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/DebugLog.h"

namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;
using Answer = PlayerEndpoints::Answer;

// These limits count bytes of UTF-8, not characters, so a name in a wide script reaches its limit
// with fewer letters. A longer text is refused, not cut.
constexpr std::size_t kMaxDeviceId = 128;
constexpr std::size_t kMaxFacebookId = 64;
constexpr std::size_t kMaxName = 128;
constexpr std::size_t kMaxIcon = 1024;

// Stored texts came through the JSON reader, so they are UTF-8; should one not be, it is sent
// with replacement characters rather than failing the answer.
std::string Dump(const OJson& j) {
    // An indent of -1 gives compact text without spaces after the colons. Login searches a
    // finished answer for such a compact member, so a change to pretty printing here would break
    // that test.
    return j.dump(-1, ' ', false, OJson::error_handler_t::replace);
}

// Envelopes: the member order of each answer record (it does not matter to a reader, but keeps
// the answers as the records declare them). `data` is left out when there is none.
enum class Order { MsgThenData, DataThenMsg };

// The HTTP status is 200 for refusals too: the request was understood, and `code` tells the client
// how it ended. Other statuses come only from BadBody and StoreRefusal.
Answer Envelope(std::int32_t code, const std::string& msg, const std::optional<OJson>& data,
                Order order = Order::MsgThenData) {
    OJson j;
    j["code"] = code;
    if (order == Order::MsgThenData) {
        j["msg"] = msg;
        if (data) j["data"] = *data;
    } else {
        if (data) j["data"] = *data;
        j["msg"] = msg;
    }
    return {200, Dump(j)};
}

// For a body that cannot be read as the request's record. A readable body with impossible values
// gets an Envelope with status 200 instead.
Answer BadBody(const std::string& why) {
    OJson j;
    j["code"] = PlayerCode::kBadRequest;
    j["msg"] = why;
    return {400, Dump(j)};
}

// Saturates instead of wrapping. Counters are summed in 64 bits and brought back through here, so
// 2147483647 + 1 stays 2147483647 rather than turning negative.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A player id from a path: decimal digits only, positive, 32-bit.
std::optional<std::int32_t> ParseId(const std::string& text) {
    std::int32_t v = 0;
    // Ten digits are enough for the largest id, 2147483647. A ten-digit text above it, such as
    // 2147483648, passes this test and is refused below when from_chars reports a range error.
    if (text.empty() || text.size() > 10) return std::nullopt;
    // from_chars by itself would take a leading minus and would stop quietly at the first other
    // character. Leading zeros are accepted: "007" is player 7.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}

// A request body: one JSON object whose members have the types the request records give.
class Body {
  public:
    // Parsing runs with exceptions off, so broken JSON gives a discarded value, which is not an
    // object and ends in the same error as a list or a bare number.
    explicit Body(const std::string& text) : j_(Json::parse(text, nullptr, false)) {
        if (!j_.is_object()) error_ = "the body is not a JSON object";
    }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Reads a 32-bit integer member; a missing member gives `fallback` (or an error when it is
    // required).
    std::int32_t Int(const char* key, bool required, std::int32_t fallback = 0) {
        // The first error stays, and later reads return at once. A caller can therefore read all
        // its members in a row and check ok() once, but must do so before it uses the values.
        if (!ok()) return fallback;
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) error_ = std::string("missing ") + key;
            return fallback;
        }
        // A number written with a fraction, even 1.0, is refused, and so is null; only a missing
        // member gets the fallback.
        if (!it->is_number_integer()) {
            error_ = std::string(key) + " is not an integer";
            return fallback;
        }
        auto v = it->get<std::int64_t>();
        // An unsigned value above the 64-bit signed range would wrap in the plain conversion:
        // 18446744073709551615 would become -1 and pass the range test. Capping it at the signed
        // maximum first makes that test refuse it.
        if (it->is_number_unsigned())
            v = static_cast<std::int64_t>(
                std::min<std::uint64_t>(it->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
            error_ = std::string(key) + " is out of range";
            return fallback;
        }
        return static_cast<std::int32_t>(v);
    }
    bool Has(const char* key) const { return ok() && j_.contains(key); }
    // Reads a text member; null or missing is the empty text.
    std::string Text(const char* key, std::size_t maxBytes) {
        if (!ok()) return "";
        auto it = j_.find(key);
        // Missing and null look the same to the caller, so a call that needs the text must test
        // for empty itself, as Login does with deviceId.
        if (it == j_.end() || it->is_null()) return "";
        if (!it->is_string()) {
            error_ = std::string(key) + " is not a text";
            return "";
        }
        const auto& s = it->get_ref<const std::string&>();
        if (s.size() > maxBytes) {
            error_ = std::string(key) + " is too long";
            return "";
        }
        return s;
    }

  private:
    Json j_;
    std::string error_;
};

// A portrait other clients will load: a web address, or the plain name of a built-in picture.
// Anything else (a path, control characters) is not stored.
bool IsSafeIcon(const std::string& icon) {
    if (icon.empty()) return false;
    // Leaves out the space, control characters and bytes from 0x7f up, so a web address with other
    // letters in it has to arrive percent-encoded.
    auto printable = [](unsigned char c) { return c > 0x20 && c < 0x7f; };
    if (icon.rfind("http://", 0) == 0 || icon.rfind("https://", 0) == 0)
        return std::all_of(icon.begin(), icon.end(),
                           [&](char c) { return printable(static_cast<unsigned char>(c)); });
    // The length limit here is for built-in names only; a web address is bounded by kMaxIcon when
    // the body is read. Names have no dot or slash, so they cannot carry a path or an extension.
    if (icon.size() > 64) return false;
    return std::all_of(icon.begin(), icon.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

OJson TaskJson(const PlayerTables::Task& t) {
    OJson j;
    j["id"] = t.id;
    j["name"] = t.name;
    j["rewardCount"] = t.rewardCount;
    j["rewardType"] = t.rewardType;
    j["status"] = t.status;
    j["target"] = t.target;
    j["type"] = t.type;
    return j;
}

OJson PropJson(const PlayerTables::Prop& p) {
    OJson j;
    j["description"] = p.description;
    j["effect"] = p.effect;
    j["icon"] = p.icon;
    j["id"] = p.id;
    j["name"] = p.name;
    j["spend"] = p.spend;
    j["status"] = p.status;
    j["type"] = p.type;
    j["uselimit"] = p.uselimit;
    return j;
}

// Joins a stored row, which knows its item by id, with the item's definition from the tables. `id`
// is the row's own id, while the item's id sits inside `prop`.
OJson StockJson(const StoredProp& s, const PlayerTables::Prop& def) {
    OJson j;
    j["id"] = s.id;
    j["playerId"] = s.playerId;
    j["prop"] = PropJson(def);
    j["propCount"] = s.count;
    return j;
}

const char* kUnknownPlayerMsg = "no such player";

// The order has to match the one the call uses for its other answers, which is why some callers
// pass DataThenMsg.
Answer UnknownPlayer(Order order = Order::MsgThenData) {
    return Envelope(PlayerCode::kUnknownPlayer, kUnknownPlayerMsg, std::nullopt, order);
}

// The task calls answer with a flag as data (false whenever they refuse).
Answer TaskAnswer(std::int32_t code, const char* msg, bool data = false) {
    return Envelope(code, msg, OJson(data), Order::DataThenMsg);
}

// With Refused, a robot's id gets the same answer as an id that does not exist. The calls that
// change a player use it, while most reads allow robots.
enum class Robots { Refused, Allowed };

// A first pass of a read runs outside any transaction; whatever it would have to store instead
// marks the pass, and the call runs again as a write transaction.
thread_local bool tReading = false;
// Both flags are per thread, so calls served at the same time on different threads do not mark
// each other's pass.
thread_local bool tNeedsWrite = false;

// True (and the pass marked) when a change must wait for the write pass.
bool Deferred() {
    // In a write pass this returns false without marking anything, and the caller goes on to
    // store. Call it only once a change is known to be needed, since each mark costs a second run
    // of the whole call.
    if (!tReading) return false;
    tNeedsWrite = true;
    return true;
}

// The answer when the store could not keep a change: nothing in it claims one.
Answer StoreRefusal(StoreFault fault) {
    // A full disk and a busy store answer 503, as conditions that can pass; other faults answer
    // 500. The `code` is the same for all of them, so a client tells them apart by status or
    // message.
    OJson j;
    j["code"] = PlayerCode::kStoreFailed;
    switch (fault) {
        case StoreFault::DiskFull:
            j["msg"] = "the service cannot store anything now (disk full); nothing was changed";
            return {503, Dump(j)};
        case StoreFault::Busy:
            j["msg"] = "the service is busy; nothing was changed, try again";
            return {503, Dump(j)};
        default:
            j["msg"] = "the service could not store the change; nothing was changed";
            return {500, Dump(j)};
    }
}

// ReadFirst suits bodies that usually store nothing. Such a body may run twice, so it must ask
// Deferred() before a write and leave nothing behind outside `player` and `answer`.
enum class Pass { WriteOnly, ReadFirst };

// The opening of every call on one player: one store transaction on the stored record. A missing
// player (or a robot, where robots are refused) gets `unknown`; otherwise `body(player, answer)`
// decides, with `answer` preset to `unknown`, and the transaction commits only when it returns
// true. When a statement or the commit fails, the answer is the store's refusal instead. With
// Pass::ReadFirst the body first runs without a transaction, and again in one only when it found
// something to store.
template <class Body>
Answer ForPlayer(PlayerStore& store, std::optional<std::int32_t> id, Robots robots, Answer unknown, Body body,
                 Pass pass = Pass::WriteOnly) {
    // An id that did not parse is treated like an unknown player, without a look at the store.
    if (!id) return unknown;
    if (pass == Pass::ReadFirst) {
        Answer answer = unknown;
        auto p = store.GetPlayer(*id);
        if (!p || (robots == Robots::Refused && p->robot)) return answer;
        tReading = true;
        tNeedsWrite = false;
        // The flag must be cleared when the body throws as well. Left set, it would make the next
        // write call on this thread believe it is still reading and put off its changes.
        try {
            body(*p, answer);
        } catch (...) {
            tReading = false;
            throw;
        }
        tReading = false;
        // An unmarked pass has the full answer. A marked one may have stopped halfway, so its
        // answer and its copy of the player are dropped, and the run below starts from a freshly
        // loaded record.
        if (!tNeedsWrite) return answer;
        tNeedsWrite = false;
    }
    Answer answer = unknown;
    // A lambda that returns false leaves the store as it was, yet the answer it set is still sent.
    // That is how a refusal with its own message reaches the client.
    TxResult r = store.Transact([&] {
        auto p = store.GetPlayer(*id);
        if (!p || (robots == Robots::Refused && p->robot)) return false;
        return body(*p, answer);
    });
    // The fault comes before the answer: the body may have written "ok" already when the commit
    // itself failed.
    if (r.fault != StoreFault::None) return StoreRefusal(r.fault);
    return answer;
}

}  // namespace

PlayerEndpoints::PlayerEndpoints(PlayerStore& store, PlayerTables tables, PlayerRules rules)
    : store_(store), tables_(std::move(tables)), rules_(rules) {
    // Time is whole seconds since the Unix epoch. Count-downs and the task day both read it
    // through Now(), so a clock given to SetClock moves them together.
    now_ = [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
    };
}

void PlayerEndpoints::SetClock(std::function<std::int64_t()> nowSeconds) {
    now_ = std::move(nowSeconds);
}

std::int64_t PlayerEndpoints::Now() const {
    return now_();
}

// The day is counted in UTC, so tasks start afresh at UTC midnight whatever the server's time
// zone. The text has ten characters, which fits the buffer with its closing zero.
std::string PlayerEndpoints::Today() const {
    std::time_t t = static_cast<std::time_t>(Now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Works on the record in memory only: a caller that wants to keep the change has to save it. The
// result is true only when strength was added, and Update relies on that to judge a client's
// claim.
bool PlayerEndpoints::Regenerate(StoredPlayer& p, std::int64_t now, std::int64_t slack) const {
    if (p.life >= rules_.maxLife) {
        // Full strength has no count-down. Clearing the time lets the next point spent start a
        // whole new interval instead of finding an old due time in the past.
        p.lifeDueAt = 0;
        return false;
    }
    // Below full with no count-down running, one is started now, so the first point comes an
    // interval later and nothing is granted yet.
    if (p.lifeDueAt == 0) {
        StartLifeCountdown(p, now);
        return false;
    }
    // The slack lets a request through that arrives a few seconds early, for example from a client
    // whose count-down runs slightly ahead.
    if (now + slack < p.lifeDueAt) return false;
    // At least one second, so that a refill time of zero or less cannot cause a division by zero.
    std::int64_t interval = std::max<std::int32_t>(rules_.lifeRefillSeconds, 1);
    // The point due at lifeDueAt counts as one, plus one for each full interval since. With an
    // interval of 600, due at 1000, slack 5 and now 2195: (2200 - 1000) / 600 + 1 = 3. With
    // strength 3 of 5, only 2 of these are granted.
    std::int64_t due = (now + slack - p.lifeDueAt) / interval + 1;
    std::int64_t granted = std::min<std::int64_t>(due, rules_.maxLife - p.life);
    p.life += static_cast<std::int32_t>(granted);
    // The next due time moves on from the old one, not from now, so time already waited towards
    // the next point is kept. In the example, with room for all three points, it becomes 1000 + 3
    // * 600 = 2800.
    p.lifeDueAt = p.life >= rules_.maxLife ? 0 : p.lifeDueAt + granted * interval;
    return granted > 0;
}

void PlayerEndpoints::StartLifeCountdown(StoredPlayer& p, std::int64_t now) const {
    // A running count-down is left alone, so spending a second point does not push back the one
    // already on its way.
    if (p.life < rules_.maxLife && p.lifeDueAt == 0)
        p.lifeDueAt = now + std::max<std::int32_t>(rules_.lifeRefillSeconds, 1);
}

bool PlayerEndpoints::RollTaskDay(std::int32_t playerId) {
    std::string today = Today();
    // Returns false only when the store fails. On the same day nothing is written, so this can be
    // called before any use of a task row.
    if (store_.TaskDay(playerId) == today) return true;
    // The pass is marked, but the rows still belong to the earlier day. A reading caller must look
    // at tNeedsWrite before it uses them, as GetMissions does.
    if (Deferred()) return true;
    return store_.ClearTasks(playerId) && store_.SetTaskDay(playerId, today);
}

bool PlayerEndpoints::CheckAchievements(const StoredPlayer& p) {
    if (p.robot) return true;
    std::vector<StoredAchievement> have;
    // Only the read pass needs the list, to find out whether something is missing. The write pass
    // hands each earned achievement to the store, including ones the player may hold already.
    if (tReading) have = store_.Achievements(p.id);
    for (const auto& a : tables_.achievements) {
        bool earned = false;
        // Types 4 and 5 look at the best place ever reached, not the present one, so RefreshRanks
        // has to run first for a new first place to count.
        switch (a.type) {
            case 1:
                earned = p.fight_count >= a.target;
                break;
            case 2:
                earned = p.total_coins >= a.target;
                break;
            case 3:
                earned = p.max_winning_streak_count >= a.target;
                break;
            case 4:
                earned = p.scores_max_rank == 1;
                break;
            case 5:
                earned = p.coins_max_rank == 1;
                break;
            default:
                break;
        }
        if (!earned) continue;
        if (tReading) {
            // Deferred() stands last so that only an achievement the player lacks marks the pass.
            // One is enough to require the write pass, so the loop ends there.
            if (std::none_of(have.begin(), have.end(),
                             [&](const auto& h) { return h.achievementId == a.id; }) &&
                Deferred())
                return true;
            continue;
        }
        store_.AddAchievement(p.id, a.id);
    }
    return true;
}

PlayerEndpoints::Places PlayerEndpoints::RefreshRanks(StoredPlayer& p) {
    Places now{store_.ScoresRank(p.id), store_.CoinsRank(p.id)};
    bool better = false;
    // A smaller place is better, and 0 in the record means none reached yet. From 0, place 12 is
    // stored as 12; a later 15 changes nothing, and a later 3 replaces it.
    if (now.scores > 0 && (p.scores_max_rank == 0 || now.scores < p.scores_max_rank)) {
        p.scores_max_rank = now.scores;
        better = true;
    }
    if (now.coins > 0 && (p.coins_max_rank == 0 || now.coins < p.coins_max_rank)) {
        p.coins_max_rank = now.coins;
        better = true;
    }
    // Deferred() is asked only when there is a better place to store for a non-robot. In a read
    // pass the record in memory still gets the new best place, so an answer built from it shows
    // it.
    if (better && !p.robot && !Deferred()) store_.SavePlayer(p);
    return now;
}

std::optional<StoredTask> PlayerEndpoints::TodaysTask(std::int32_t playerId, std::int32_t taskId) {
    // The day must roll before the row is read, or progress from an earlier day would count
    // towards today's task.
    if (!RollTaskDay(playerId)) return std::nullopt;
    return store_.Task(playerId, taskId);
}

namespace {

// One player record. The device id is a guest's only credential, so it is sent to the
// account's own login answer and to nobody else.
OJson PlayerJson(const StoredPlayer& p, std::int32_t lifeCd, std::int32_t scoresRank, std::int32_t coinsRank,
                 bool withDevice) {
    OJson j;
    j["answer_count"] = p.answer_count;
    j["coins"] = p.coins;
    j["coins_max_rank"] = p.coins_max_rank;
    j["correct_count"] = p.correct_count;
    j["deviceid"] = withDevice ? p.deviceid : std::string();
    j["facebookid"] = p.facebookid;
    j["fight_count"] = p.fight_count;
    j["icon"] = p.icon;
    j["id"] = p.id;
    j["life"] = p.life;
    j["lifeCDSecond"] = lifeCd;
    j["max_winning_streak_count"] = p.max_winning_streak_count;
    j["name"] = p.name;
    j["scores"] = p.scores;
    j["scores_max_rank"] = p.scores_max_rank;
    j["status"] = p.status;
    j["total_coins"] = p.total_coins;
    j["winning_count"] = p.winning_count;
    j["winning_streak_count"] = p.winning_streak_count;
    // These are the present places, passed in by the caller; the best places above come from the
    // record, so the record has to be refreshed before it is turned into JSON.
    j["coins_rank"] = coinsRank;
    j["scores_rank"] = scoresRank;
    return j;
}

}  // namespace

// The record as a client receives it: places refreshed, strength count-down in seconds (0 when
// strength is full, so the client runs no count-down).
nlohmann::ordered_json PlayerEndpoints::Record(StoredPlayer& p, bool withDevice) {
    Places places = RefreshRanks(p);
    // A point that is due but not yet granted is sent as 1 second, since 0 would tell the client
    // that strength is full. Due at 1000 and now 1003 gives -3, raised to 1.
    std::int32_t cd = p.life < rules_.maxLife && p.lifeDueAt > 0
                          ? Clamp32(std::max<std::int64_t>(p.lifeDueAt - Now(), 1))
                          : 0;
    return PlayerJson(p, cd, places.scores, places.coins, withDevice);
}

// Finds the account by Facebook id or device, or creates one, and is the one call here that sends
// the device id back. It runs as a single transaction, so a new account is stored complete or not
// at all.
PlayerEndpoints::Answer PlayerEndpoints::Login(const std::string& text) {
    Body b(text);
    std::string fbId = b.Text("fbId", kMaxFacebookId);
    std::string fbName = b.Text("fbName", kMaxName);
    std::string fbIcon = b.Text("fbIcon", kMaxIcon);
    std::string deviceId = b.Text("deviceId", kMaxDeviceId);
    if (!b.ok()) return BadBody(b.error());
    if (deviceId.empty()) return Envelope(PlayerCode::kBadRequest, "deviceId is missing", std::nullopt);
    // An icon that is refused does not fail the login: an existing player keeps the stored
    // portrait, and a new one gets a built-in picture.
    bool iconOk = IsSafeIcon(fbIcon);

    // Stands when the lambda gives up before it has a record and the store reports no fault.
    Answer answer = Envelope(PlayerCode::kBadRequest, "login failed", std::nullopt);
    TxResult r = store_.Transact([&] {
        std::optional<StoredPlayer> p;
        // The Facebook id decides when there is one, even on a device that also has a guest
        // account. The device is searched only when no account has that Facebook id yet.
        if (!fbId.empty()) {
            p = store_.FindByFacebook(fbId);
            // A guest who signs in with Facebook on the same device keeps the guest's progress.
            if (!p) {
                p = store_.FindGuestByDevice(deviceId);
                if (p) p->facebookid = fbId;
            }
            if (p) {
                // Name and portrait are taken over at each Facebook login, but an empty name does
                // not wipe the stored one.
                if (!fbName.empty()) p->name = fbName;
                if (iconOk) p->icon = fbIcon;
            }
        } else {
            p = store_.FindGuestByDevice(deviceId);
        }
        if (!p) {
            StoredPlayer fresh;
            fresh.deviceid = deviceId;
            fresh.facebookid = fbId;
            fresh.name = fbId.empty() ? "" : fbName;
            fresh.icon = !fbId.empty() && iconOk ? fbIcon : "";
            fresh.coins = rules_.startCoins;
            fresh.life = std::min(rules_.startLife, rules_.maxLife);
            fresh.status = 8;  // offline until the game server says otherwise
            p = store_.CreatePlayer(fresh, rules_.robotFriends);
            if (!p) return false;
            // Default name and portrait need the id, which exists only after CreatePlayer, so they
            // are filled in here and kept by the save below. Pictures run from icon1 to icon8: id
            // 15 gives 15 % 8 + 1 = 8, id 16 gives 1.
            if (p->name.empty()) p->name = "Guest" + std::to_string(p->id);
            if (p->icon.empty()) p->icon = "icon" + std::to_string(p->id % 8 + 1);
            DebugLog::Log("player service: new player " + std::to_string(p->id));
        }
        // The result is not needed, because the record is saved either way. That also keeps a
        // count-down started here for a new player who begins below full strength.
        Regenerate(*p, Now(), rules_.lifeDueSlackSeconds);
        if (!store_.SavePlayer(*p)) return false;
        answer = Envelope(PlayerCode::kOk, "ok", Record(*p, true));
        return true;
    });
    if (r.fault != StoreFault::None) return StoreRefusal(r.fault);
    // A success text with nothing committed would promise a login that was not kept, so it is
    // replaced by a store failure.
    if (!r.committed && answer.body.find("\"code\":0") != std::string::npos)
        return StoreRefusal(StoreFault::Failed);
    return answer;
}

PlayerEndpoints::Answer PlayerEndpoints::Bind(const std::string& facebookid, const std::string& playerid,
                                              const std::string& deviceid) {
    auto id = ParseId(playerid);
    if (!id) return Envelope(PlayerCode::kBadRequest, "playerid is not a player id", std::nullopt);
    if (facebookid.empty() || facebookid.size() > kMaxFacebookId)
        return Envelope(PlayerCode::kBadRequest, "facebookid is missing or too long", std::nullopt);
    return ForPlayer(store_, id, Robots::Refused, UnknownPlayer(), [&](auto& p, auto& answer) {
        // Replaces the preset "no such player": from here on the player is known, and a save that
        // fails without a reported fault should not deny that.
        answer = Envelope(PlayerCode::kBadRequest, "bind failed", std::nullopt);
        // A player id is public (rankings, friends lists): only the guest's own device id proves
        // the account is the caller's.
        if (deviceid.empty() || p.deviceid != deviceid) {
            answer = Envelope(PlayerCode::kRefused, "the device id does not match the account", std::nullopt);
            return false;
        }
        auto owner = store_.FindByFacebook(facebookid);
        // Refuses both directions: a Facebook id that belongs to another player, and a player who
        // has a different Facebook id. Repeating a binding that already exists passes and answers
        // "ok".
        if ((owner && owner->id != p.id) || (!p.facebookid.empty() && p.facebookid != facebookid)) {
            answer = Envelope(PlayerCode::kRefused, "the account or the Facebook id is bound already",
                              std::nullopt);
            return false;
        }
        p.facebookid = facebookid;
        if (!store_.SavePlayer(p)) return false;
        answer = Envelope(PlayerCode::kOk, "ok", Record(p, false));
        return true;
    });
}

PlayerEndpoints::Answer PlayerEndpoints::GetPlayer(const std::string& idText) {
    return ForPlayer(
        store_, ParseId(idText), Robots::Allowed, UnknownPlayer(),
        [&](auto& p, auto& answer) {
            // Robots do not regain strength here. When a point is granted in the read pass, the
            // body stops, and the write pass grants it again on a fresh record and saves it.
            if (!p.robot && Regenerate(p, Now(), rules_.lifeDueSlackSeconds)) {
                if (Deferred()) return true;
                if (!store_.SavePlayer(p)) return false;
            }
            answer = Envelope(PlayerCode::kOk, "ok", Record(p, false));
            return true;
        },
        Pass::ReadFirst);
}

PlayerEndpoints::Answer PlayerEndpoints::GetMissions(const std::string& idText) {
    const Answer unknown = UnknownPlayer(Order::DataThenMsg);
    return ForPlayer(
        store_, ParseId(idText), Robots::Refused, unknown,
        [&](auto& p, auto& answer) {
            if (!RollTaskDay(p.id)) return false;
            // The day has changed and the rows are out of date, so the list is not built; the
            // write pass clears them and starts over.
            if (tNeedsWrite) return true;
            OJson list = OJson::array();
            std::vector<StoredTask> rows;
            // The read pass fetches the rows in one go and looks them up by task; the write pass
            // asks the store for each task separately.
            if (tReading) rows = store_.Tasks(p.id);
            for (const auto& t : tables_.tasks) {
                std::optional<StoredTask> row;
                if (tReading) {
                    auto it = std::find_if(rows.begin(), rows.end(),
                                           [&](const auto& r) { return r.taskId == t.id; });
                    // A task without a row cannot be answered from reading alone, so the pass is
                    // marked and left to the write pass.
                    if (it == rows.end()) {
                        Deferred();
                        return true;
                    }
                    row = *it;
                } else {
                    row = store_.Task(p.id, t.id);
                }
                if (!row) return false;
                OJson e;
                // Completion is worked out from the present target, not stored, so a changed
                // target in the tables applies at once.
                e["complete"] = row->progress >= t.target;
                e["id"] = row->id;
                e["mission"] = TaskJson(t);
                e["playerId"] = p.id;
                e["progress"] = row->progress;
                e["gainreward"] = row->gainreward;
                list.push_back(std::move(e));
            }
            answer = Envelope(PlayerCode::kOk, "ok", list, Order::DataThenMsg);
            return true;
        },
        Pass::ReadFirst);
}

PlayerEndpoints::Answer PlayerEndpoints::SubmitMission(const std::string& text) {
    Body b(text);
    std::int32_t playerId = b.Int("playerId", true);
    std::int32_t missionId = b.Int("missionId", true);
    std::int32_t progress = b.Int("progress", true);
    if (!b.ok()) return BadBody(b.error());
    // Progress is an amount to add, not a new total. Zero or less is refused, so a submission
    // cannot take progress back.
    if (progress <= 0) return TaskAnswer(PlayerCode::kBadRequest, "progress must be positive");
    const auto* task = tables_.FindTask(missionId);
    if (!task) return TaskAnswer(PlayerCode::kRefused, "no such task");
    const Answer unknown = TaskAnswer(PlayerCode::kUnknownPlayer, kUnknownPlayerMsg);
    return ForPlayer(store_, playerId, Robots::Refused, unknown, [&](auto& p, auto& answer) {
        auto row = TodaysTask(p.id, task->id);
        if (!row) return false;
        // Returning true commits even though no progress is added, which also keeps a change of
        // day that TodaysTask may just have made.
        if (row->gainreward || row->progress >= task->target) {
            answer = TaskAnswer(PlayerCode::kOk, "the task is done already");
            return true;
        }
        // Added in 64 bits and capped at the target. With 3 of 5 done, submitting 4 stores 5 and
        // answers true; submitting 1 stores 4 and answers false.
        row->progress = Clamp32(
            std::min<std::int64_t>(static_cast<std::int64_t>(row->progress) + progress, task->target));
        if (!store_.SaveTask(*row)) return false;
        // true: this submission completed the task, its reward can be collected now.
        answer = TaskAnswer(PlayerCode::kOk, "ok", row->progress >= task->target);
        return true;
    });
}

PlayerEndpoints::Answer PlayerEndpoints::GainReward(const std::string& text) {
    Body b(text);
    std::int32_t playerId = b.Int("playerId", true);
    std::int32_t missionId = b.Int("missionId", true);
    if (!b.ok()) return BadBody(b.error());
    const auto* task = tables_.FindTask(missionId);
    if (!task) return TaskAnswer(PlayerCode::kRefused, "no such task");
    const Answer unknown = TaskAnswer(PlayerCode::kUnknownPlayer, kUnknownPlayerMsg);
    return ForPlayer(store_, playerId, Robots::Refused, unknown, [&](auto& p, auto& answer) {
        // Goes by today's row, so a reward has to be collected on the day its task was finished,
        // before the rows are cleared.
        auto row = TodaysTask(p.id, task->id);
        if (!row) return false;
        if (row->gainreward) {
            answer = TaskAnswer(PlayerCode::kRefused, "the reward was collected already");
            return false;
        }
        if (row->progress < task->target) {
            answer = TaskAnswer(PlayerCode::kRefused, "the task is not done yet");
            return false;
        }
        // The mark and the gold are saved in the same transaction. If either save fails, neither
        // is kept, so the reward can be neither lost nor paid twice.
        row->gainreward = true;
        bool granted = false;
        if (task->rewardType == 1 && task->rewardCount > 0) {  // gold
            p.coins = Clamp32(static_cast<std::int64_t>(p.coins) + task->rewardCount);
            // total_coins counts gold gained and does not fall when gold is spent, which is why
            // the gold achievement is measured by it. The check for achievements below therefore
            // follows this addition.
            p.total_coins = Clamp32(static_cast<std::int64_t>(p.total_coins) + task->rewardCount);
            granted = true;
        }
        if (!store_.SaveTask(*row) || !store_.SavePlayer(p)) return false;
        CheckAchievements(p);
        answer = TaskAnswer(PlayerCode::kOk, "ok", granted);
        return true;
    });
}

PlayerEndpoints::Answer PlayerEndpoints::GetAchievements(const std::string& idText) {
    return ForPlayer(
        store_, ParseId(idText), Robots::Allowed, UnknownPlayer(),
        [&](auto& p, auto& answer) {
            // The order matters: a first place found here earns its achievement in the next call,
            // and the list is read after both so that it is included.
            RefreshRanks(p);
            CheckAchievements(p);
            OJson list = OJson::array();
            for (const auto& earned : store_.Achievements(p.id)) {
                auto def = std::find_if(tables_.achievements.begin(), tables_.achievements.end(),
                                        [&](const auto& a) { return a.id == earned.achievementId; });
                // An achievement the player earned but the tables no longer define has nothing to
                // show and is left out.
                if (def == tables_.achievements.end()) continue;
                OJson a;
                a["description"] = def->description;
                a["icon"] = def->icon;
                a["id"] = def->id;
                a["name"] = def->name;
                a["status"] = def->status;
                a["target"] = def->target;
                a["type"] = def->type;
                OJson e;
                e["achievement"] = std::move(a);
                e["id"] = earned.id;
                e["playerId"] = p.id;
                list.push_back(std::move(e));
            }
            answer = Envelope(PlayerCode::kOk, "ok", list);
            return true;
        },
        Pass::ReadFirst);
}

PlayerEndpoints::Answer PlayerEndpoints::GetFriends(const std::string& idText) {
    return ForPlayer(
        store_, ParseId(idText), Robots::Allowed, UnknownPlayer(),
        [&](auto& p, auto& answer) {
            OJson list = OJson::array();
            // Record refreshes each friend's best places as well, so a friend's improvement can
            // send this read into the write pass. Strength is shown as stored, since nothing is
            // granted to friends here.
            for (auto& f : store_.Friends(p.id)) list.push_back(Record(f, false));
            answer = Envelope(PlayerCode::kOk, "ok", list);
            return true;
        },
        Pass::ReadFirst);
}

PlayerEndpoints::Answer PlayerEndpoints::GetProps(const std::string& idText) {
    return ForPlayer(
        store_, ParseId(idText), Robots::Allowed, UnknownPlayer(),
        [&](auto& p, auto& answer) {
            OJson list = OJson::array();
            // Rows whose item is no longer in the tables are skipped, because StockJson needs the
            // definition.
            for (const auto& s : store_.Props(p.id))
                if (const auto* def = tables_.FindProp(s.propId)) list.push_back(StockJson(s, *def));
            answer = Envelope(PlayerCode::kOk, "ok", list);
            return true;
        },
        Pass::ReadFirst);
}

PlayerEndpoints::Answer PlayerEndpoints::BuyProp(const std::string& text) {
    Body b(text);
    std::int32_t playerId = b.Int("playerId", true);
    std::int32_t propId = b.Int("propId", true);
    if (!b.ok()) return BadBody(b.error());
    const auto* def = tables_.FindProp(propId);
    if (!def) return Envelope(PlayerCode::kRefused, "no such item", std::nullopt, Order::DataThenMsg);
    const Answer unknown = UnknownPlayer(Order::DataThenMsg);
    return ForPlayer(store_, playerId, Robots::Refused, unknown, [&](auto& p, auto& answer) {
        // A negative price in the tables counts as free; subtracting it would hand out gold.
        std::int32_t price = std::max<std::int32_t>(def->spend, 0);
        if (p.coins < price) {
            answer =
                Envelope(PlayerCode::kNotEnoughGold, "not enough gold", std::nullopt, Order::DataThenMsg);
            return false;
        }
        // Lowered only in memory at first. If the item cannot be added or the player cannot be
        // saved, the transaction is dropped and the stored gold is untouched.
        p.coins -= price;
        auto stock = store_.AddProp(p.id, def->id, 1);
        if (!stock || !store_.SavePlayer(p)) {
            answer =
                Envelope(PlayerCode::kRefused, "the item cannot be added", std::nullopt, Order::DataThenMsg);
            return false;
        }
        answer = Envelope(PlayerCode::kOk, "ok", StockJson(*stock, *def), Order::DataThenMsg);
        return true;
    });
}

PlayerEndpoints::Answer PlayerEndpoints::UseProp(const std::string& text) {
    Body b(text);
    std::int32_t playerId = b.Int("playerId", true);
    std::int32_t propId = b.Int("propId", true);
    if (!b.ok()) return BadBody(b.error());
    const auto* def = tables_.FindProp(propId);
    if (!def) return Envelope(PlayerCode::kRefused, "no such item", std::nullopt);
    return ForPlayer(store_, playerId, Robots::Refused, UnknownPlayer(), [&](auto& p, auto& answer) {
        // Taking an item is adding -1, and no result means there was none to take. The call only
        // lowers the stock: it does not change the player, and the effect is sent to the client
        // within the item's definition.
        auto stock = store_.AddProp(p.id, def->id, -1);
        if (!stock) {
            answer = Envelope(PlayerCode::kRefused, "no such item left", std::nullopt);
            return false;
        }
        answer = Envelope(PlayerCode::kOk, "ok", StockJson(*stock, *def));
        return true;
    });
}

PlayerEndpoints::Answer PlayerEndpoints::RankScores(const std::string& idText) {
    return ForPlayer(
        store_, ParseId(idText), Robots::Allowed, UnknownPlayer(),
        [&](auto& p, auto& answer) {
            // The player's own place is asked for separately, so scoreOrder is filled in even for
            // someone below the end of the list.
            Places places = RefreshRanks(p);
            OJson rank = OJson::array();
            for (const auto& r : store_.TopByScores(rules_.rankListSize)) {
                OJson e;
                e["coins"] = r.coins;
                e["fight_count"] = r.fight_count;
                e["icon"] = r.icon;
                e["id"] = r.id;
                e["life"] = r.life;
                e["name"] = r.name;
                e["scores"] = r.scores;
                e["vectory_count"] = r.winning_count;
                // Sent empty to keep the member in the record without giving away another player's
                // credential.
                e["deviceid"] = "";
                e["status"] = r.status;
                rank.push_back(std::move(e));
            }
            OJson data;
            data["scoreOrder"] = places.scores;
            data["scoreRank"] = std::move(rank);
            answer = Envelope(PlayerCode::kOk, "ok", data);
            return true;
        },
        Pass::ReadFirst);
}

PlayerEndpoints::Answer PlayerEndpoints::GetAbility(const std::string& idText) {
    auto id = ParseId(idText);
    // Abilities come from the tables and are the same for everyone, so the player only has to
    // exist, robots included, and no transaction is needed.
    if (!id || !store_.GetPlayer(*id)) return UnknownPlayer(Order::DataThenMsg);
    OJson list = OJson::array();
    for (const auto& a : tables_.abilities) {
        OJson e;
        e["bewrite"] = a.bewrite;
        e["id"] = a.id;
        e["name"] = a.name;
        e["showtype"] = a.showtype;
        e["type"] = a.type;
        list.push_back(std::move(e));
    }
    return Envelope(PlayerCode::kOk, "ok", list, Order::DataThenMsg);
}

// Applies a client's report of changes: strength, gold, score and answers are amounts to add, not
// new totals. All checks come before the first of these changes, so a report is taken whole or
// refused whole.
PlayerEndpoints::Answer PlayerEndpoints::Update(const std::string& text) {
    Body b(text);
    std::int32_t playerId = b.Int("playerId", true);
    std::int32_t life = b.Int("life", false);
    std::int32_t coins = b.Int("coins", false);
    std::int32_t scores = b.Int("scores", false);
    std::int32_t answers = b.Int("answer_count", false);
    std::int32_t correct = b.Int("correct_count", false);
    // The fallback -1 stands for "no battle", apart from 0 for a battle not won and 1 for one won.
    // A client that sends -1 itself is treated the same way.
    std::int32_t fight = b.Int("fight_result", false, -1);
    if (!b.ok()) return BadBody(b.error());
    if (fight < -1 || fight > 1)
        return Envelope(PlayerCode::kBadRequest, "fight_result must be 0 or 1", std::nullopt);
    // Correct answers are part of the answers given: 7 correct out of 5 is refused, as is any
    // count above the limit for one battle.
    if (answers < 0 || correct < 0 || correct > answers || answers > rules_.maxBattleAnswers)
        return Envelope(PlayerCode::kBadRequest, "answer counts are not possible", std::nullopt);
    bool battle = fight != -1;
    // The game server records a battle's end through a queue; a report may overtake it.
    if (battle && !store_.OpenBattle(playerId)) store_.Flush();

    return ForPlayer(store_, playerId, Robots::Refused, UnknownPlayer(), [&](auto& p, auto& answer) {
        // Read once, so that the grant and a count-down started further down use the same moment.
        std::int64_t now = Now();
        // Strength that came due is granted first and kept, whatever happens to the rest.
        bool granted = Regenerate(p, now, rules_.lifeDueSlackSeconds);
        if (!store_.SavePlayer(p)) return false;
        // Returns true on purpose: the transaction commits, and the strength saved above survives
        // the refusal. The answer carries the stored record, so the client can correct what it
        // shows.
        auto refuse = [&](std::int32_t code, const char* msg) {
            answer = Envelope(code, msg, Record(p, false));
            return true;
        };
        // Gold, score and answers are earned in battles only; a report outside one is refused.
        if (!battle && (coins > 0 || scores != 0 || answers != 0 || correct != 0))
            return refuse(PlayerCode::kRefused, "battle amounts without a battle result");
        // A first limit over all rooms, which also covers reports without a battle. Gold has no
        // lower limit here because a negative amount is spending, checked against the balance
        // further down.
        if (tables_.haveRanking && (coins > tables_.maxBattleCoins || scores > tables_.maxBattleScores ||
                                    scores < tables_.minBattleScores))
            return refuse(PlayerCode::kRefused, "more than one battle can bring");
        // A battle result is taken once for each ranked battle the game server ran for the
        // player, and brings at most what that room's level pays.
        std::optional<StoredBattle> ran;
        if (battle) {
            // Asked again inside the transaction, because the look before it only decided whether
            // to flush the queue. The row found here is the one closed at the end.
            ran = store_.OpenBattle(p.id);
            if (!ran) return refuse(PlayerCode::kRefused, "no battle of this player waits for its result");
            const auto* level = tables_.FindLevel(ran->level);
            // With ranking tables loaded, a battle whose level they do not know is refused, since
            // there is no limit to measure it by.
            if (tables_.haveRanking &&
                (!level || coins > level->maxCoins || scores > level->maxScores || scores < level->minScores))
                return refuse(PlayerCode::kRefused, "more than the battle's room can bring");
        }
        // A positive life asks for the point of strength the count-down announced; the service's
        // clock decides whether it was due.
        if (life > 0 && !granted) return refuse(PlayerCode::kRefused, "no strength is due yet");
        // Added in 64 bits so that a hugely negative amount cannot overflow into a valid one.
        if (life < 0 && static_cast<std::int64_t>(p.life) + life < 0)
            return refuse(PlayerCode::kRefused, "not enough strength");
        if (coins < 0 && static_cast<std::int64_t>(p.coins) + coins < 0)
            return refuse(PlayerCode::kNotEnoughGold, "not enough gold");

        // Only spending is applied. A positive life was already granted by Regenerate, and adding
        // it here would count the point twice. The count-down starts after the subtraction because
        // it looks at the lowered value: going from 5 of 5 to 4 starts one.
        if (life < 0) {
            p.life += life;
            StartLifeCountdown(p, now);
        }
        p.coins = Clamp32(static_cast<std::int64_t>(p.coins) + coins);
        if (coins > 0) p.total_coins = Clamp32(static_cast<std::int64_t>(p.total_coins) + coins);
        // The score does not fall below zero: 10 points with a loss of 25 leaves 0.
        p.scores = Clamp32(std::max<std::int64_t>(0, static_cast<std::int64_t>(p.scores) + scores));
        p.answer_count = Clamp32(static_cast<std::int64_t>(p.answer_count) + answers);
        p.correct_count = Clamp32(static_cast<std::int64_t>(p.correct_count) + correct);
        if (battle) {
            p.fight_count = Clamp32(static_cast<std::int64_t>(p.fight_count) + 1);
            // Only 0 and 1 reach this point. A win lengthens the streak and may raise the best
            // one; anything else sets the streak back to 0 and leaves the best as it was.
            if (fight == 1) {
                p.winning_count = Clamp32(static_cast<std::int64_t>(p.winning_count) + 1);
                p.winning_streak_count = Clamp32(static_cast<std::int64_t>(p.winning_streak_count) + 1);
                p.max_winning_streak_count = std::max(p.max_winning_streak_count, p.winning_streak_count);
            } else {
                p.winning_streak_count = 0;
            }
        }
        // Saved before the places are read, since the store works them out from what it holds;
        // asked earlier, they would not yet reflect this battle.
        if (!store_.SavePlayer(p)) return false;
        // Closing the battle belongs to the same transaction as the gains. That makes a result
        // count once, and a failure leaves the battle open for another report.
        if (battle && (!store_.CloseBattle(ran->id) ||
                       !store_.AddBattleResult({p.id, fight, coins, scores, answers, correct})))
            return false;
        OJson record = Record(p, false);  // refreshes the best places first
        CheckAchievements(p);
        answer = Envelope(PlayerCode::kOk, "ok", record);
        return true;
    });
}
