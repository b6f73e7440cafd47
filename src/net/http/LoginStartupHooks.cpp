/*
 * Connects the start-up code and the control channel to the local player. InstallLoginStartupHooks
 * configures Facebook from the settings, then stores callbacks that look the player up through
 * PlayerManager each time they run. PlayerControlJson turns that record into the text the control
 * channel returns.
 */
#include "net/http/LoginStartupHooks.h"

#include <nlohmann/json.hpp>

#include "app/Settings.h"
#include "app/StartupServices.h"
#include "control/ControlChannel.h"
#include "engine/DebugLog.h"
#include "net/http/FaceBookManager.h"
#include "net/http/PlayerManager.h"
#include "platform/FacebookSdk.h"

namespace {

// Keeps "not fetched yet" apart from "fetched and empty": an absent list gives null, an empty one
// 0, three entries 3.
template <class List>
nlohmann::json SizeOf(const std::optional<List>& list) {
    return list ? nlohmann::json(list->size()) : nlohmann::json(nullptr);
}

}  // namespace

std::string PlayerControlJson(const Player& p) {
    nlohmann::json props = nlohmann::json::object();
    // JSON keys are strings, so item 7 with count 3 becomes "7": 3. While propList is absent,
    // props is still {}, and only the null propCount tells that from an empty list.
    if (p.propList)
        for (const PropReceiveInfo& item : *p.propList) props[std::to_string(item.prop.id)] = item.propCount;
    nlohmann::json j = {
        {"uid", p.uid},
        {"name", p.name},
        {"physicalstrength", p.physicalstrength},
        {"gold", p.gold},
        {"icon", p.icon},
        {"deviceid", p.deviceid},
        {"facebookID", p.facebookID},
        {"lifecd_time", p.lifecd_time},
        {"isSelf", p.isSelf},
        {"currentState", PlayerStateName(p.currentState)},
        {"fight_count", p.fight_count},
        {"vectory_count", p.vectory_count},
        {"totalGold", p.totalGold},
        {"topStreak", p.topStreak},
        {"highestRanking", p.highestRanking},
        {"highestGoldRanking", p.highestGoldRanking},
        {"totalQuestions", p.totalQuestions},
        {"totalReply", p.totalReply},
        {"fraction", p.fraction},
        {"currentRanking", p.currentRanking},
        {"currentGoldRanking", p.currentGoldRanking},
        {"rankLevel", p.rankLevel},
        {"streak", p.streak},
        {"linkStatus", p.linkStatus},
        {"props", props},
        {"missionCount", SizeOf(p.missionList)},
        {"friendsCount", SizeOf(p.friendsList)},
        {"propCount", SizeOf(p.propList)},
        {"rankCount", p.rankList ? nlohmann::json(p.rankList->scoreRank.size()) : nlohmann::json(nullptr)},
        {"achievementCount", SizeOf(p.achievementList)},
        {"abilityCount", SizeOf(p.abilityList)},
    };
    return j.dump();
}

void InstallLoginStartupHooks(StartupServices& services, const Settings& settings) {
    // Set up front so that Configure gets a defined mode; it runs even after an unknown name was
    // logged.
    FacebookSdk::Mode mode = FacebookSdk::Mode::None;
    if (!FacebookSdk::ParseMode(settings.socialMode, mode))
        DebugLog::LogError("social.mode \"" + settings.socialMode + "\" is unknown; no Facebook login");
    FacebookSdk::Ins().Configure(mode, {settings.socialUserId, settings.socialUserName, ""});
    FaceBookManager::shareLink = settings.shareLink;

    // The uid is read inside the inner callback because the login answer is what writes it. A
    // refused login does not reach `done`; the player is offered the choice again.
    services.login = [](std::function<void(const std::string& uid)> done) {
        PlayerManager::Ins().FackBookInit([done = std::move(done)] {
            if (done) done(std::to_string(PlayerManager::Ins().GetPlayer().uid));
        });
    };
    services.playerInquire = [] { PlayerManager::Ins().GetPlayer().Inquire(); };
    ControlChannel::SetPlayerProvider(
        [](std::string&) { return PlayerControlJson(PlayerManager::Ins().GetPlayer()); });
}
