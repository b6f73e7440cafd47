/*
 * Carries the game server's calls from the connection's reading thread to the rest of the client.
 * Calls that report something are logged and pushed as events, their arguments in the slots the
 * header lists. Calls that need the player record or the views are posted to the main thread.
 * Invitations and friend requests go further: the asker's profile is fetched, a prompt opens, and
 * the button pressed sends the answer back through ConnectManager.
 */
#include "game/MyCallback.h"

#include <fmt/format.h>
#include <any>

#include "app/EventMgrHelper.h"
#include "app/Logger.h"
#include "app/PostToMain.h"
#include "app/TimerID.h"
#include "app/TimerManager.h"
#include "config/StrUtils.h"
#include "game/ConnectManager.h"
#include "game/GamePlayer.h"
#include "game/LostBattle.h"
#include "game/PkServerConst.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/ViewManager.h"
#include "ui/framework/waitType.h"

namespace {

// Trace line of normal play and on-screen line with the same text.
void LogBoth(const std::string& text) {
    Logger::LogDebug(text);
    Logger::LogUI(text);
}

std::string PlayerText(const RpcPlayer& p) {
    return fmt::format("Id:{0} Name:{1} Photo:{2} Status:{3}", p.Id, p.Name, p.Photo, p.Status);
}

// The prompt asking the player to accept or refuse what `fromId` asked for; opened only once
// the asker's profile has arrived.
void AskAboutPlayer(std::int32_t fromId, std::int32_t titleId, TipsAction accept, TipsAction refuse) {
    // The two actions travel inside the completion until the profile arrives. If the player
    // service answers with another code than 0, the completion does not run: no prompt opens and
    // the asker gets neither a yes nor a no.
    GamePlayer::FetchProfile(fromId, [titleId, accept = std::move(accept), refuse = std::move(refuse)](
                                         const std::string& name, const std::string& icon) {
        FriendTips tips;
        tips.name = name;
        tips.icon = icon;
        tips.title = StrUtils::GetStr(titleId);
        tips.entAction = accept;
        tips.cleAction = refuse;
        ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Friends, tips});
    });
}

}  // namespace

const RpcServiceInfo* MyCallback::ServiceInfo() const {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. The strings are the names the server calls by; they must match its spelling even if a
    // C++ method is renamed.
    static const RpcServiceInfo info{
        kServiceName,
        "MyCallback",
        {
            RpcMethod("inviteJoinRoom", &MyCallback::inviteJoinRoom),
            RpcMethod("inviteJoinRoomConfirm", &MyCallback::inviteJoinRoomConfirm),
            RpcMethod("playersInRoom", &MyCallback::playersInRoom),
            RpcMethod("kickOutMe", &MyCallback::kickOutMe),
            RpcMethod("addFriend", &MyCallback::addFriend),
            RpcMethod("addFriendConfirm", &MyCallback::addFriendConfirm),
            RpcMethod("heartbeat", &MyCallback::heartbeat),
            RpcMethod("unleashProp", &MyCallback::unleashProp),
            RpcMethod("question", &MyCallback::question),
            RpcMethod("gameEnd", &MyCallback::gameEnd),
            RpcMethod("playerRank", &MyCallback::playerRank),
            RpcMethod("createdRoomSuccess", &MyCallback::createdRoomSuccess),
            RpcMethod("questionEnd", &MyCallback::questionEnd),
            RpcMethod("errorCode", &MyCallback::errorCode),
            RpcMethod("friendStatus", &MyCallback::friendStatus),
        },
    };
    return &info;
}

// The player record belongs to the main thread, so the state is read there: a call that does
// not apply to the state at hand is dropped in the action rather than on the reading thread.
void MyCallback::inviteJoinRoom(std::int32_t playerid, std::string roomid) {
    LogBoth(fmt::format("inviteJoinRoom: playerid {0} : roomid {1}", playerid, roomid));
    PostToMain([playerid, roomid] {
        PlayerState state = GamePlayer::State();
        // An invitation counts only for a player who is idle or already waiting in a friends'
        // room; in a battle or a random match it is dropped without an answer to the inviter.
        if (state != PlayerState::idle && state != PlayerState::friendsMatch) return;
        // Runs when the player accepts, which can be long after the invitation came, so the state
        // and uid are read afresh. Example: player 7 invites player 12, who is idle, to room "a".
        // The views are replaced by the waiting screen for "a", then pkInviteConfirm goes out with
        // 7, 12, 1 and joinRoom with 12, "a".
        auto accept = [playerid, roomid] {
            std::int32_t uid = GamePlayer::Uid();
            ConnectManager& cm = ConnectManager::Ins();
            if (GamePlayer::State() == PlayerState::friendsMatch) {
                // Someone already in a friends' room leaves it before joinRoom is sent below. The
                // open views are kept in this case.
                cm.Send(PkServerConst::exitRoom, {uid});
            } else {
                ViewManager& views = ViewManager::Ins();
                views.closeAll();
                views.open(ViewDef::BackGround);
                views.open(ViewDef::WaitTeam, {waitType::join, roomid});
            }
            cm.Send(PkServerConst::pkInviteConfirm, {playerid, uid, std::int32_t{1}});
            cm.Send(PkServerConst::joinRoom, {uid, roomid});
        };
        // Refusing sends the answer 0 and touches neither the views nor the current room.
        auto refuse = [playerid] {
            ConnectManager::Ins().Send(PkServerConst::pkInviteConfirm,
                                       {playerid, GamePlayer::Uid(), std::int32_t{0}});
        };
        AskAboutPlayer(playerid, 28, accept, refuse);
    });
}

void MyCallback::inviteJoinRoomConfirm(std::int32_t playerid, std::int32_t status) {
    LogBoth(fmt::format("inviteJoinRoomConfirm: playerid {0} : status {1}", playerid, status));
    // The status goes on unjudged; what a refusal means is left to whoever handles the event.
    EventMgrHelper::Ins().PushEvent(EventDef::JoinRoomConfirm, playerid, status);
}

void MyCallback::playersInRoom(PlayerList players) {
    Logger::LogDebug("playersInRoom");
    Logger::LogUI("playersInRoom: " + std::to_string(players.Players.size()));
    for (const RpcPlayer& p : players.Players) Logger::LogDebug(PlayerText(p));
    // The list is moved into the event, so the count and the log lines above have to come first.
    EventMgrHelper::Ins().PushEventEx(EventDef::UpdatePkList, std::any(std::move(players.Players)),
                                      std::any(players.MasterId));
}

void MyCallback::kickOutMe() {
    LogBoth("kickOutMe: ");
    // Nothing else in the room screen reacts to being removed: leave it.
    PostToMain([] { ViewManager::Ins().close(ViewDef::WaitTeam); });
}

void MyCallback::addFriend(std::int32_t sourceid, std::int32_t targetid) {
    LogBoth(fmt::format("addFriend:  sourceid {0} : targetid {1}", sourceid, targetid));
    // Unlike a room invitation, a friend request is shown whatever the player is doing.
    PostToMain([sourceid, targetid] {
        auto accept = [sourceid, targetid] {
            ConnectManager::Ins().Send(PkServerConst::friendInviteConfirm,
                                       {sourceid, targetid, std::int32_t{1}});
            // Asked for right after the acceptance is sent, without waiting for a word from the
            // server.
            GamePlayer::RefreshFriends();
        };
        auto refuse = [sourceid, targetid] {
            ConnectManager::Ins().Send(PkServerConst::friendInviteConfirm,
                                       {sourceid, targetid, std::int32_t{0}});
        };
        AskAboutPlayer(sourceid, 62, accept, refuse);
    });
}

void MyCallback::addFriendConfirm(std::int32_t targetid, std::int32_t statu) {
    LogBoth(fmt::format("addFriendConfirm: targetid {0} : statu {1}", targetid, statu));
    // 1 means accepted, as in friendInviteConfirm; any other value is logged and changes nothing.
    if (statu != 1) return;
    // The refresh waits for the timer instead of running at once, and the action then kills its
    // own timer, so one confirmation leads to one refresh.
    TimerManager::Ins().SetTimer(TimerID::InquireFriends, 1000, [] {
        GamePlayer::RefreshFriends();
        TimerManager::Ins().KillTimer(TimerID::InquireFriends);
    });
}

void MyCallback::heartbeat(std::int64_t timestamp) {
    LogBoth(fmt::format("heartbeat: timestamp {0} ", timestamp));
}

void MyCallback::unleashProp(std::int32_t playerid, std::int32_t propid) {
    LogBoth(fmt::format("unleashProp: playerid {0} : propid {1}", playerid, propid));
    EventMgrHelper::Ins().PushEvent(EventDef::UseProp, playerid, propid);
}

// The third argument is left unnamed because the event carries just the question id and mark.
void MyCallback::question(std::int32_t questid, std::int32_t questiMark, std::int32_t) {
    Logger::LogUI(fmt::format("question: questid {0} questimMark{1} ", questid, questiMark));
    EventMgrHelper::Ins().PushEvent(EventDef::IssuedQuestion, questid, questiMark);
}

void MyCallback::gameEnd(std::int32_t) {
    LogBoth("gameEnd: ");
    EventMgrHelper::Ins().PushEvent(EventDef::PKEnd);
}

void MyCallback::playerRank(std::int32_t playerid, std::int32_t questid, bool correct, std::int32_t rank) {
    LogBoth(fmt::format("playerRank : playerid {0} : questid {1}  : correct{2} : rank{3}", playerid, questid,
                        correct, rank));
    // The slots do not follow the argument order. Player 12 answering question 5 correctly with
    // rank 1 gives Object0 true, Object1 12, IntParam0 5 and IntParam1 1.
    EventMgrHelper::Ins().PushEventEx(EventDef::AnswerResult, std::any(correct), std::any(playerid), questid,
                                      rank);
}

void MyCallback::createdRoomSuccess(std::string roomid) {
    LogBoth(fmt::format("createdRoomSuccess : roomid {0} ", roomid));
    PostToMain([roomid] {
        // A room made for a random match gets no waiting screen. The state is the one at the time
        // this action runs, not when the call arrived.
        if (GamePlayer::State() == PlayerState::randommatch) return;
        ViewManager& views = ViewManager::Ins();
        views.open(ViewDef::WaitTeam, {waitType::creat, roomid});
        views.close(ViewDef::Main);
    });
}

void MyCallback::questionEnd() {
    LogBoth("questionEnd : ");
    EventMgrHelper::Ins().PushEvent(EventDef::questionEnd);
}

// Code 2 is the one code acted on; the others end in the log. The player id is logged too but not
// compared with our own.
void MyCallback::errorCode(std::int32_t code, std::int32_t playerid) {
    Logger::LogError(fmt::format("errorCode : code{0}  playerid{1} ", code, playerid));
    Logger::LogUI(fmt::format("errorCode :code{0}  playerid{1} ", code, playerid));
    // The server runs no battle for us (it restarted): a battle on screen can never go on.
    if (code == LostBattle::kErrorNoBattle) PostToMain([] { LostBattle::Leave(); });
}

void MyCallback::friendStatus(std::vector<RpcPlayer> list) {
    Logger::LogUI(fmt::format("friendStatus :count{0} ", list.size()));
    // The count is logged before this line because the move empties the list. The second object is
    // an empty std::any, as this event has one payload.
    EventMgrHelper::Ins().PushEventEx(EventDef::UpdatePlayerStatus, std::any(std::move(list)), std::any());
}
