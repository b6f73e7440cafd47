/*
 * Sends the player-service requests for one record and copies the answers back into it. Calls
 * build a path or a JSON body from the fields, and Handle wraps each continuation so that it is
 * decoded on a worker and applied on the main thread. The list queries share InquireList, which
 * adds the common refusal handling, event and continuation. Missions form a cycle: a fetch posts
 * SubmitMission, an accepted submission fetches again, and submittedAt_ ends it once progress
 * stands still. Most requests carry uid, which Login's answer fills in, so a login has to come
 * before them.
 */
#include "net/http/Player.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "app/APP.h"
#include "app/EventMgrHelper.h"
#include "app/PlayerPrefsManager.h"
#include "app/PostToMain.h"
#include "config/RankingConfig.h"
#include "config/TaskConfig.h"
#include "engine/DebugLog.h"
#include "net/http/FaceBookManager.h"
#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"

namespace {

void Raise(EventDef ed) {
    EventMgrHelper::Ins().PushEvent(ed);
}

void UploadError(const std::string& line) {
    APP::SendLog(line, APP::LogType::Error);
}

// A string the service left out becomes "", so members and log lines need no case for a missing
// value.
std::string Text(const OptString& s) {
    return s.value_or("");
}

// Gets the record as a parameter instead of capturing it, which leaves the question of whether the
// instance still exists to Handle alone.
template <class Rec>
using Apply = std::function<void(Player& self, const std::optional<Rec>& answer)>;

// Logs the raw answer, decodes it on the worker that completed the request and applies it on
// the main thread, where the record lives. `answer` is empty for a missing or unparsable body.
// The instance may be gone by then; the answer is dropped.
template <class Rec>
HTTP::TextCallback Handle(Player& self, std::string logPrefix, Apply<Rec> apply) {
    // The weak token does not keep the instance alive, and the raw pointer must not be
    // dereferenced before the token has been checked.
    return [alive = self.Alive(), p = &self, logPrefix = std::move(logPrefix),
            apply = std::move(apply)](std::optional<std::string> text) {
        DebugLog::Log(logPrefix + text.value_or(""));
        std::optional<Rec> answer;
        if (text) {
            // Decoded into a local first and moved out only on success, so `apply` never sees a
            // half-filled record.
            Rec rec;
            std::string error;
            if (FromJson(*text, rec, &error))
                answer = std::move(rec);
            else
                DebugLog::LogError(logPrefix + " unreadable answer: " + error);
        }
        // Expiry is tested inside the posted task, not on the worker. As long as instances are
        // destroyed on the main thread, none can vanish between the test and `apply`.
        PostToMain([alive, p, apply, answer = std::move(answer)] {
            if (alive.expired()) return;
            apply(*p, answer);
        });
    };
}

// The patterns arrive as run-time pointers, so fmt::runtime is needed to pass them to fmt::format.
// The uid is the only argument a pattern can use.
std::string Path(const char* pattern, std::int32_t uid) {
    return fmt::format(fmt::runtime(pattern), uid);
}

// A GET of a list for this player: on success `store` replaces the list and `event` (if any) is
// raised and the continuation runs; a refusal uploads "<what> :<uid>  msg:<msg>" when `what` is
// given.
template <class Rec, class Store>
void InquireList(Player& self, const char* pattern, const char* logPrefix, const char* what, Store store,
                 std::optional<EventDef> event, Player::Action action) {
    // Taken now, so that the error line names the uid that was asked for even if the record has
    // another one when the answer arrives.
    const std::int32_t uid = self.uid;
    HTTP::Ins().HttpAsyncGet(
        Path(pattern, uid),
        Handle<Rec>(
            self, logPrefix,
            [uid, what, store, event, action = std::move(action)](Player& me, const std::optional<Rec>& a) {
                // Covers both an answer that is missing or unreadable, where msg is "", and a code
                // other than 0. The previous list stays, no event is raised and `action` does not
                // run.
                if (!a || a->code != 0) {
                    const std::string msg = a ? Text(a->msg) : std::string();
                    if (what) UploadError(std::string(what) + " :" + std::to_string(uid) + "  msg:" + msg);
                    DebugLog::Log(std::string(what ? what : "Inquire") + " failed:" + msg);
                    return;
                }
                // The list is replaced first, so that whoever handles the event, and the
                // continuation after it, finds the new contents.
                store(me, *a);
                if (event) Raise(*event);
                if (action) action();
            }));
}

}  // namespace

Player::Player(bool self) : isSelf(self) {}

// alive_ comes fresh from its member initializer; the assignment then copies the rest, so the
// fields are listed in one place only.
Player::Player(const Player& other) : Character(other) {
    *this = other;
}

// Written out by hand because alive_ must not be copied, so a new field has to be added here too.
// If two instances shared a token, destroying one would not expire it, and a late answer would be
// applied to the destroyed one.
Player& Player::operator=(const Player& other) {
    if (this == &other) return *this;
    std::shared_ptr<int> keep = alive_;  // the copy keeps its own liveness token
    uid = other.uid;
    name = other.name;
    physicalstrength = other.physicalstrength;
    gold = other.gold;
    icon = other.icon;
    deviceid = other.deviceid;
    facebookID = other.facebookID;
    lifecd_time = other.lifecd_time;
    isSelf = other.isSelf;
    currentState = other.currentState;
    fight_count = other.fight_count;
    vectory_count = other.vectory_count;
    totalGold = other.totalGold;
    topStreak = other.topStreak;
    highestRanking = other.highestRanking;
    highestGoldRanking = other.highestGoldRanking;
    totalQuestions = other.totalQuestions;
    totalReply = other.totalReply;
    fraction = other.fraction;
    currentRanking = other.currentRanking;
    currentGoldRanking = other.currentGoldRanking;
    rankLevel = other.rankLevel;
    streak = other.streak;
    linkStatus = other.linkStatus;
    missionList = other.missionList;
    achievementList = other.achievementList;
    friendsList = other.friendsList;
    propList = other.propList;
    rankList = other.rankList;
    abilityList = other.abilityList;
    // Belongs with missionList, whose progress values it is compared with: the copy also skips
    // what was already submitted at the same progress.
    submittedAt_ = other.submittedAt_;
    alive_ = keep ? keep : std::make_shared<int>(0);
    return *this;
}

void Player::SetFraction(std::int32_t value) {
    fraction = value;
    UpdateRankLevel();
}

// ---------------------------------------------------------------- service calls

void Player::Login(Action action, Action onRefused) {
    LoginRequest req;
    req.fbId = facebookID;
    req.fbName = name;
    req.fbIcon = icon;
    const std::string device = PlayerPrefsManager::Device();
    req.deviceId = device;
    HTTP::Ins().HttpAsyncPost(
        HTTPConst::singup, ToJson(req),
        Handle<PlayerInfoReceive>(*this, "Login:",
                                  [device, action = std::move(action), onRefused = std::move(onRefused)](
                                      Player& me, const std::optional<PlayerInfoReceive>& a) {
                                      // A success without a record cannot log anyone in: handled as a
                                      // refusal.
                                      if (!a || a->code != 0 || !a->data) {
                                          // An unusable answer has no message, so the log lines
                                          // then end in an empty msg.
                                          const std::string msg = a ? Text(a->msg) : std::string();
                                          UploadError("Login failure :" + device + "  msg:" + msg);
                                          DebugLog::LogWarning("Login failure :" + device + "  msg:" + msg);
                                          if (onRefused) PostToMain(onRefused);
                                          return;
                                      }
                                      // Fills uid first, so that requests started by the event or
                                      // by `action` already carry the id the service gave.
                                      me.UpdateData(*a->data);
                                      me.currentState = PlayerState::idle;
                                      Raise(EventDef::UpdateAbility);
                                      if (action) PostToMain(action);
                                  }));
}

void Player::InquirePlayerInfo(Action action) {
    HTTP::Ins().HttpAsyncGet(
        Path(HTTPConst::getPlayerInfo, uid),
        Handle<PlayerInfoReceive>(
            *this,
            "getinfo:", [action = std::move(action)](Player& me, const std::optional<PlayerInfoReceive>& a) {
                // A failure is only logged: the record stays as it was and the caller gets no
                // callback.
                if (!a || a->code != 0 || !a->data) {
                    DebugLog::Log("InquirePlayerInfo failed:" + (a ? Text(a->msg) : ""));
                    return;
                }
                me.UpdateData(*a->data);
                if (action) PostToMain(action);
            }));
}

void Player::InquirePlayerInfoByID(std::int32_t id, Action action) {
    // InquirePlayerInfo builds its path from uid, so the id has to be stored first. It stays in
    // the record even when the query fails.
    uid = id;
    InquirePlayerInfo(std::move(action));
}

// Only the sending follows this order. The transfers run side by side and their answers may arrive
// in any order, so no handler may count on another list being there.
void Player::Inquire() {
    InquireMission();
    InquireFriends();
    InquireProps();
    InquireRanks();
}

void Player::InquireMission(Action action) {
    InquireList<MissionListReceive>(
        *this, HTTPConst::getmissionList, "task:", "InquireMission",
        [](Player& me, const MissionListReceive& a) {
            // Has to be in place before the posted step below, because SubmitMission reads it.
            // Posting also lets UpdateMission and `action` go ahead of the new submissions.
            me.missionList = a.data;
            // Each fetch advances the type-1 tasks once, at the next dispatch.
            PostToMain([alive = me.Alive(), p = &me] {
                // Checked again because the instance that passed Handle's test may be destroyed
                // before this later dispatch.
                if (!alive.expired()) p->SubmitMission(1, 1);
            });
        },
        EventDef::UpdateMission, std::move(action));
}

void Player::InquireFriends(Action action) {
    InquireList<PlayerInfoListReceive>(
        *this, HTTPConst::getFriendsList, "friends:", "InquireFriends",
        [](Player& me, const PlayerInfoListReceive& a) { me.friendsList = a.data; }, EventDef::UpdateFriends,
        std::move(action));
}

void Player::InquireProps(Action action) {
    InquireList<PropReceive>(
        *this, HTTPConst::getPropList, "prop:", "InquireProps",
        [](Player& me, const PropReceive& a) { me.propList = a.data; }, EventDef::UpdateProp,
        std::move(action));
}

// A successful answer without data stores an empty record, so after any success rankList is
// present.
void Player::InquireRanks(Action action) {
    InquireList<RankReceive>(
        *this, HTTPConst::getrankList, "ranks:", "InquireRanks",
        [](Player& me, const RankReceive& a) { me.rankList = a.data.value_or(RankListReceiveInfo{}); },
        EventDef::UpdateRank, std::move(action));
}

// Like InquireAbility, it raises no event and uploads no refusal: `action` is the only sign that
// the list has arrived, and a failure shows only in the log.
void Player::InquireAchievement(Action action) {
    InquireList<AchievementReceive>(
        *this, HTTPConst::getAchievementList, "Achevement:", nullptr,
        [](Player& me, const AchievementReceive& a) { me.achievementList = a.data; }, std::nullopt,
        std::move(action));
}

void Player::InquireAbility(Action action) {
    InquireList<AbilityReceive>(
        *this, HTTPConst::getAbility, "ability:", nullptr,
        [](Player& me, const AbilityReceive& a) { me.abilityList = a.data; }, std::nullopt,
        std::move(action));
}

// Nothing is deducted here. The answer carries the item's new count, which replaces the local one,
// so a refused use leaves propList unchanged.
void Player::UseProps(std::int32_t id, Action action) {
    PropUserRequest req;
    req.playerId = uid;
    req.propId = id;
    HTTP::Ins().HttpAsyncPost(
        HTTPConst::useProp, ToJson(req),
        Handle<PropUseReceive>(
            *this,
            "useprop:", [action = std::move(action)](Player& me, const std::optional<PropUseReceive>& a) {
                if (!a || a->code != 0 || !a->data) {
                    DebugLog::Log("UseProps failed:" + (a ? Text(a->msg) : ""));
                    return;
                }
                me.UPdatePropCount(*a->data);
                Raise(EventDef::UpdateProp);
                if (action) PostToMain(action);
            }));
}

void Player::SendSubmitMission(std::int32_t id, std::int32_t pro, PrizeAction action) {
    MissionSubmitRequest req;
    req.playerId = uid;
    req.missionId = id;
    req.progress = pro;
    HTTP::Ins().HttpAsyncPost(
        HTTPConst::mission, ToJson(req),
        Handle<MissionPrizeReceive>(
            *this, "SubmitMission:",
            [id, action = std::move(action)](Player& me, const std::optional<MissionPrizeReceive>& a) {
                // A missing or unreadable answer counts as a refusal too. Erasing an id that was
                // never recorded, as after a direct call, does nothing.
                if (!a || a->code != 0) {
                    // Not taken: the same progress may be submitted again.
                    me.submittedAt_.erase(id);
                    DebugLog::Log("SubmitMission failed:" + (a ? Text(a->msg) : ""));
                    return;
                }
                // The new progress is known only to the service, so the list is fetched again. The
                // submittedAt_ entry stays, for the next SubmitMission to compare with the fetched
                // value.
                me.InquireMission();
                if (action) action(*a);
            }));
}

// The amounts are sent but not added to the local fields. With gold at 50 and coins 10, gold stays
// 50 until an answer arrives; if its record says 60, UpdateData sets 60.
void Player::AddingData(std::int32_t life, std::int32_t coins, std::int32_t scores, std::int32_t answer_count,
                        std::int32_t correct_count, std::int32_t fight_result, Action action) {
    const std::string body =
        PlayerUpdateBody(uid, life, coins, scores, answer_count, correct_count, fight_result);
    DebugLog::Log("addingdata:" + body);
    HTTP::Ins().HttpAsyncPost(
        HTTPConst::playerUpdate, body,
        Handle<PlayerInfoReceive>(
            *this, "AddingData:",
            [action = std::move(action)](Player& me, const std::optional<PlayerInfoReceive>& a) {
                if (!a) return;  // nothing arrived: nothing changes
                if (a->data) me.UpdateData(*a->data);
                Raise(EventDef::UpdateAchievement);
                if (a->code != 0) {
                    DebugLog::Log("AddingData:" + Text(a->msg));
                    return;
                }
                if (action) action();
            }));
}

// ---------------------------------------------------------------- local operations

void Player::UpdateData(const FBUserInfo& info) {
    // Fills just the three members that Login sends as fbName, fbId and fbIcon. The picture
    // address is built from the id, so id 42 ends in "/42/picture?type=large".
    name = info.name;
    facebookID = info.id;
    icon = FaceBookManager::graphApiBase + "/" + info.id + "/picture?type=large";
}

// Overwrites without merging: a string missing from the answer clears its member to "". The lists,
// isSelf and currentState are left alone, which is why Login sets the state itself.
void Player::UpdateData(const PlayerInfoReceiveData& info) {
    totalQuestions = info.answer_count;
    gold = info.coins;
    highestGoldRanking = info.coins_max_rank;
    totalReply = info.correct_count;
    deviceid = Text(info.deviceid);
    facebookID = Text(info.facebookid);
    fight_count = info.fight_count;
    icon = Text(info.icon);
    uid = info.id;
    physicalstrength = info.life;
    lifecd_time = info.lifeCDSecond;
    topStreak = info.max_winning_streak_count;
    name = Text(info.name);
    fraction = info.scores;
    highestRanking = info.scores_max_rank;
    linkStatus = info.status;
    totalGold = info.total_coins;
    vectory_count = info.winning_count;
    streak = info.winning_streak_count;
    currentGoldRanking = info.coins_rank;
    currentRanking = info.scores_rank;
    if (isSelf) Raise(EventDef::AttributeChange);
    // rankLevel is not part of the service's record but derived from fraction, so this has to
    // follow the copy above.
    UpdateRankLevel();
}

// Fills a record without any request. Members not set here keep their values, apart from
// rankLevel, which follows from the score.
void Player::SetRobot(std::int32_t id, const std::string& robotName, const std::string& robotIcon,
                      std::int32_t score) {
    DebugLog::Log(fmt::format("setrobot:{0} {1} {2} {3}", id, robotName, robotIcon, score));
    uid = id;
    name = robotName;
    icon = robotIcon;
    fraction = score;
    UpdateRankLevel();
}

// There is no early exit, so a later matching row replaces an earlier one and the table order
// matters. With rows at scores 0, 100 and 300 and fraction 150, the first two match and the row at
// 100 stays. Assigning fraction directly does not run this.
void Player::UpdateRankLevel() {
    for (const auto& entry : RankingConfig::configDic)
        if (entry.second.score <= fraction) rankLevel = entry.second.id;
}

// Searches by key, while UpdateRankLevel stores a row's id; the two meet only while the table's
// keys equal the ids.
std::string Player::GetAvatarBox() const {
    const RankingConfigItem* row = RankingConfig::configDic.Find(rankLevel);
    return row ? row->icon : std::string();
}

void Player::SubmitMission(std::int32_t type, std::int32_t pro) {
    if (!missionList) return;
    // SendSubmitMission only starts a request, and its answer is applied in a later dispatch, so
    // missionList is not replaced during this loop.
    for (const MissionListReceiveInfo& entry : *missionList) {
        const std::int32_t id = entry.mission.id;
        const TaskConfigItem* row = TaskConfig::Get(id);
        // Skips tasks the table does not know, tasks of another type and finished ones: with
        // target 3, progress 2 is still submitted and 3 is not.
        if (!row || row->type != type || entry.progress >= row->target) continue;
        // A task whose last accepted submission did not move it would be submitted again on
        // every fetch that submission triggers: stop until its progress changes.
        auto at = submittedAt_.find(id);
        // Example: a task at 0 is submitted and 0 recorded. If the next fetch shows 1, it differs
        // and is submitted again; if it still shows 0, the cycle ends here.
        if (at != submittedAt_.end() && at->second == entry.progress) {
            DebugLog::Log(
                fmt::format("SubmitMission: task {0} still at {1}, not sent again", id, entry.progress));
            continue;
        }
        // Recorded before sending, so another call at the same progress sends nothing while the
        // answer is pending, and a refusal finds the entry to erase.
        submittedAt_[id] = entry.progress;
        SendSubmitMission(id, pro);
    }
}

// Returns 0 both for an item the player lacks and for a list that has not arrived; check propList
// to tell them apart.
std::int32_t Player::GetPropCount(std::int32_t id) const {
    if (!propList) return 0;
    for (const PropReceiveInfo& p : *propList)
        if (p.prop.id == id) return p.propCount;
    return 0;
}

// A UseProps answer may come before the first InquireProps, so the list is created if absent. A
// known item gets only its count replaced; an unknown one is appended whole.
void Player::UPdatePropCount(const PropReceiveInfo& info) {
    if (!propList) propList.emplace();
    for (PropReceiveInfo& p : *propList) {
        if (p.prop.id == info.prop.id) {
            p.propCount = info.propCount;
            return;
        }
    }
    propList->push_back(info);
}

// Changes the local count only: nothing is sent and no event is raised. The next InquireProps
// success replaces the value with the service's. An unknown id changes nothing.
void Player::PropCountUser(std::int32_t id) {
    if (!propList) return;
    for (PropReceiveInfo& p : *propList) {
        if (p.prop.id == id) {
            --p.propCount;
            return;
        }
    }
}
