// The composition root's one place that names every screen: ControllerManager's creation of
// GameController and of the eighteen screen controllers.
#include <memory>

#include "app/APP.h"
#include "screens/battle/UIBattleViewController.h"
#include "screens/battle/UIBeInvitedViewController.h"
#include "screens/battle/UIRandomFindViewController.h"
#include "screens/battle/UIRinkedRoomViewController.h"
#include "screens/battle/UISettlementViewController.h"
#include "screens/battle/UIWaitingTeamViewController.h"
#include "screens/progression/UIDailyTaskViewController.h"
#include "screens/progression/UIFriendsListViewController.h"
#include "screens/progression/UIPlayerInfoViewController.h"
#include "screens/progression/UIPropBuyViewController.h"
#include "screens/progression/UIRankingViewController.h"
#include "screens/shell/UIBackgroundViewController.h"
#include "screens/shell/UICommonPromptViewController.h"
#include "screens/shell/UIFloatingViewController.h"
#include "screens/shell/UILoadingController.h"
#include "screens/shell/UIMainViewController.h"
#include "screens/shell/UISettingViewController.h"
#include "screens/shell/UITopInfoViewController.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/GameController.h"

// Must run before RegisterAllController, which clears FirstRun: called afterwards, this returns
// without registering anything. It leaves the flag set itself, so that the screen controllers can
// still be registered in the same start-up.
void ControllerManager::RegisterGameController() {
    if (!APP::Ins().FirstRun) return;
    Register(ControllerConst::GameMain, std::make_unique<GameController>());
}

// Registers the screen controllers once per process run as long as nothing sets FirstRun again.
// When the start-up is run again, for example after a long pause, the flag is already false and
// the controllers from the first pass stay in use instead of being registered twice.
void ControllerManager::RegisterAllController() {
    APP& app = APP::Ins();
    if (!app.FirstRun) return;
    // Cleared before the first Register, so a nested call made while the controllers are being
    // built would return at once.
    app.FirstRun = false;
    // The order fixes the order in which handlers sharing an event run.
    Register(ControllerConst::LoadingUI, std::make_unique<UILoadingController>());
    // Each controller is handed over as a unique_ptr, so nothing here keeps a reference to it.
    // Moving a line changes behaviour: for an event both handle, UILoadingController runs before
    // UIMainViewController because it is registered first.
    Register(ControllerConst::GameMainUI, std::make_unique<UIMainViewController>());
    Register(ControllerConst::TopInfoUI, std::make_unique<UITopInfoViewController>());
    Register(ControllerConst::BattleUI, std::make_unique<UIBattleViewController>());
    Register(ControllerConst::RomFindUI, std::make_unique<UIRandomFindViewController>());
    Register(ControllerConst::RankingUI, std::make_unique<UIRankingViewController>());
    Register(ControllerConst::TaskUI, std::make_unique<UIDailyTaskViewController>());
    Register(ControllerConst::FriendsUI, std::make_unique<UIFriendsListViewController>());
    Register(ControllerConst::SettingUI, std::make_unique<UISettingViewController>());
    Register(ControllerConst::PropBuyUI, std::make_unique<UIPropBuyViewController>());
    Register(ControllerConst::PlayerInfoUI, std::make_unique<UIPlayerInfoViewController>());
    Register(ControllerConst::SettlementUI, std::make_unique<UISettlementViewController>());
    Register(ControllerConst::WaitTeamUI, std::make_unique<UIWaitingTeamViewController>());
    Register(ControllerConst::BeInvitedUI, std::make_unique<UIBeInvitedViewController>());
    Register(ControllerConst::CommonPromptUI, std::make_unique<UICommonPromptViewController>());
    Register(ControllerConst::RinkRoom, std::make_unique<UIRinkedRoomViewController>());
    Register(ControllerConst::floating, std::make_unique<UIFloatingViewController>());
    // Registered last, so its handler runs after those of the other screens for an event they
    // share.
    Register(ControllerConst::BackGround, std::make_unique<UIBackgroundViewController>());
}
