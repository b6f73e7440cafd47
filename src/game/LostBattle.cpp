/*
 * Gets the player out of a battle the server has forgotten. The question sent after a reconnection
 * may come back as errorCode 2, which MyCallback posts to the main thread as a call to leave.
 */
#include "game/LostBattle.h"

#include "app/AudioController.h"
#include "app/Logger.h"
#include "app/TimerID.h"
#include "app/TimerManager.h"
#include "config/StrUtils.h"
#include "game/ConnectManager.h"
#include "game/GamePlayer.h"
#include "game/PkServerConst.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewManager.h"

namespace LostBattle {

namespace {
constexpr int kTextBattleLost = 600;
}  // namespace

// The matching states, randommatch and friendsMatch, do not count, so a reconnection while waiting
// for opponents asks nothing.
bool InBattle(PlayerState state) {
    return state == PlayerState::mathBattle || state == PlayerState::friendsBattle;
}

void AskAfterReconnect() {
    if (!InBattle(GamePlayer::State())) return;
    ConnectManager::Ins().Send(PkServerConst::getQuestionByIndex, {GamePlayer::Uid(), 0});
}

void Leave() {
    if (!InBattle(GamePlayer::State())) return;  // a late answer about a battle already left
    Logger::Log("the game server runs no battle for us: back to the menu");
    // Idle is set before the rest, so a second errorCode 2 stops at the check above and the menu
    // and prompt open once.
    GamePlayer::SetState(PlayerState::idle);
    TimerManager& timers = TimerManager::Ins();
    timers.KillTimer(TimerID::TopicCountdown);
    timers.KillTimer(TimerID::Detectingmissedquestions);
    ViewManager& views = ViewManager::Ins();
    views.close(ViewDef::Battle);
    views.open(ViewDef::Main);
    views.open(ViewDef::TopInfo, {TopType::up});
    AudioController::Ins().BGMReplay();
    // The server gave the fee back: the top bar shows the gold as stored.
    GamePlayer::RefreshSelf();
    TextTips tips;
    tips.text = StrUtils::GetStr(kTextBattleLost);
    views.open(ViewDef::CommonPrompt, {TipsType::Text, tips});
}

}  // namespace LostBattle
