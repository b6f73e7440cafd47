/*
 * Checks how the screens' controllers, views and models are created together and how queued events
 * reach them. A test registers the controllers through ControllerManager, which also fills
 * ViewManager, and then looks at both singletons. Events take two steps: a push queues them, and
 * Dispatch runs the handlers on the calling thread. The registration tests rely on the shared
 * reset, which empties both managers and sets FirstRun to true before a test starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestEnv.h"
#include "app/EventMgrHelper.h"
#include "app/PostToMain.h"
#include "screens/battle/UIBattleViewController.h"
#include "screens/battle/UISettlementViewController.h"
#include "screens/battle/UIbattleModel.h"
#include "screens/shell/UISettingViewController.h"
#include "support/LogCapture.h"
#include "ui/framework/GameController.h"

namespace {

using CC = ControllerConst;

// The enum value is the index into the table, so the names must stand in the order of
// ControllerConst's values, which is not the registration order. A value added or moved there
// needs the same change here, or failures and the recorded order would show wrong names.
std::string NameOf(CC c) {
    static const char* names[] = {"GameMain",       "GameMainUI",   "LoadingUI", "TopInfoUI",    "BattleUI",
                                  "RomFindUI",      "RankingUI",    "TaskUI",    "FriendsUI",    "SettingUI",
                                  "BeInvitedUI",    "PlayerInfoUI", "PropBuyUI", "SettlementUI", "WaitTeamUI",
                                  "CommonPromptUI", "RinkRoom",     "floating",  "BackGround"};
    return names[static_cast<int>(c)];
}

class ControllerManagerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        EventMgrHelper::Ins().Init();
    }
    void TearDown() override {
        UiTest::TearDown();
        EventMgrHelper::Ins().Dispatch();  // drop what a test left pending
    }

    ControllerManager& cm = ControllerManager::Ins();
    ViewManager& vm = ViewManager::Ins();

    // Makes each registered controller append its name to `seen` when it handles an event.
    std::vector<std::string> seen;
    // Replaces the controllers' own handlers, so a dispatch afterwards records who was called and
    // in what order without running screen code. The events each controller listens to stay as
    // registration set them. The lambdas hold this fixture, so they must not be called after it is
    // gone.
    void RecordHandlers() {
        for (CC c : cm.registrationOrder())
            cm.getController(c)->Handler = [this, c](EventDef, LogicEvent*) { seen.push_back(NameOf(c)); };
    }
};

// The first call finds FirstRun true, creates the controllers and clears the flag. The second call
// must then change nothing: the order has no duplicates, and BattleUI is still the same object, so
// pointers taken before a restart stay valid.
TEST_F(ControllerManagerTest, RegisterAllControllerCreatesTheEighteenOnceInTheFixedOrder) {
    // Capturing starts before registration, because the messages counted below would be logged
    // while the views are being built.
    LogCapture log;
    cm.RegisterAllController();
    const std::vector<CC> want{CC::LoadingUI,  CC::GameMainUI,  CC::TopInfoUI,      CC::BattleUI,
                               CC::RomFindUI,  CC::RankingUI,   CC::TaskUI,         CC::FriendsUI,
                               CC::SettingUI,  CC::PropBuyUI,   CC::PlayerInfoUI,   CC::SettlementUI,
                               CC::WaitTeamUI, CC::BeInvitedUI, CC::CommonPromptUI, CC::RinkRoom,
                               CC::floating,   CC::BackGround};
    ASSERT_EQ(cm.registrationOrder(), want);
    EXPECT_FALSE(APP::Ins().FirstRun);
    BaseController* battle = cm.getController(CC::BattleUI);

    cm.RegisterAllController();  // a restart finds FirstRun false
    EXPECT_EQ(cm.registrationOrder(), want);
    EXPECT_EQ(cm.getController(CC::BattleUI), battle);

    // Every view was built from its template (no node missing) and registered, hidden.
    EXPECT_EQ(log.Count("missing"), 0);
    EXPECT_EQ(log.Count("left out"), 0);
    EXPECT_EQ(vm.registeredViews().size(), 18u);
    EXPECT_EQ(vm.currOpenNum(), 0);
    for (ViewDef v : vm.registeredViews()) {
        IBaseView* view = vm.getView(v);
        ASSERT_NE(view->Frame(), nullptr) << ViewDefName(v);
        EXPECT_TRUE(view->isInit());
        EXPECT_FALSE(view->Frame()->activeSelf()) << ViewDefName(v);
        EXPECT_NE(view->Frame()->parent(), nullptr) << ViewDefName(v);
    }
}

// A view's frame must be a direct child of its layer's canvas, so the parent is compared with the
// canvas node itself. The table has a row for each of the eighteen views; a new view needs its own
// row to be covered.
TEST_F(ControllerManagerTest, ViewsSitOnTheirLayersCanvas) {
    cm.RegisterAllController();
    const struct {
        ViewDef view;
        LayoutUI lay;
    } cases[] = {
        {ViewDef::Loading, LayoutUI::Main},      {ViewDef::Main, LayoutUI::Main},
        {ViewDef::TopInfo, LayoutUI::Popup},     {ViewDef::Battle, LayoutUI::Main},
        {ViewDef::RomFind, LayoutUI::Main},      {ViewDef::Ranking, LayoutUI::Main},
        {ViewDef::Task, LayoutUI::Popup},        {ViewDef::Friends, LayoutUI::Main},
        {ViewDef::Setting, LayoutUI::Popup},     {ViewDef::BeInvited, LayoutUI::Popup},
        {ViewDef::PlayerInfo, LayoutUI::Main},   {ViewDef::PropBuy, LayoutUI::Main},
        {ViewDef::Settlement, LayoutUI::Main},   {ViewDef::WaitTeam, LayoutUI::Main},
        {ViewDef::CommonPrompt, LayoutUI::Tips}, {ViewDef::RinkRoom, LayoutUI::Main},
        {ViewDef::Floating, LayoutUI::Tips},     {ViewDef::BackGround, LayoutUI::Bg},
    };
    for (const auto& c : cases) {
        IBaseView* view = vm.getView(c.view);
        ASSERT_NE(view, nullptr) << ViewDefName(c.view);
        EXPECT_EQ(view->Frame()->parent(), vm.GetLayout(c.lay)) << ViewDefName(c.view);
    }
}

// The expected lists follow the registration order, not the enum order. For IssuedQuestion,
// BattleUI is registered fourth, RomFindUI fifth and WaitTeamUI thirteenth, so they are called in
// that sequence. Moving a controller in the registration can therefore change which screen reacts
// first to a shared event.
TEST_F(ControllerManagerTest, HandlersSharingAnEventRunInControllerCreationOrder) {
    cm.RegisterAllController();
    RecordHandlers();
    const struct {
        EventDef ev;
        std::vector<std::string> want;
    } cases[] = {
        {EventDef::IssuedQuestion, {"BattleUI", "RomFindUI", "WaitTeamUI"}},
        {EventDef::PKEnd, {"BattleUI", "SettlementUI"}},
        {EventDef::UpdatePkList, {"RomFindUI", "WaitTeamUI"}},
        {EventDef::AttributeChange, {"TopInfoUI", "RinkRoom"}},
        {EventDef::UpdateMission, {"GameMainUI", "TaskUI"}},
        {EventDef::floating, {"floating"}},
    };
    for (const auto& c : cases) {
        // Without this, names recorded for the previous event would still be in the list and the
        // comparison would fail.
        seen.clear();
        EventMgrHelper::Ins().PushEvent(c.ev);
        EventMgrHelper::Ins().Dispatch();
        EXPECT_EQ(seen, c.want) << EventDefName(c.ev);
    }
}

// A screen without a model gives null both from the controller and through the manager. Where
// there is one, both ways must lead to the same object, and the model points back at its
// controller.
TEST_F(ControllerManagerTest, ModelsBelongToTheScreensThatHaveThem) {
    cm.RegisterAllController();
    EXPECT_EQ(cm.getController(CC::SettingUI)->getModel(), nullptr);
    EXPECT_EQ(cm.getControllerModel(CC::SettingUI), nullptr);

    auto* battle = cm.Find<UIBattleViewController>(CC::BattleUI);
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->mModel, nullptr);
    EXPECT_EQ(cm.getControllerModel(CC::BattleUI), battle->mModel);
    EXPECT_EQ(battle->mModel->controller, battle);
    // A screen reaches another screen's model through the manager.
    auto* settlement = cm.Find<UISettlementViewController>(CC::SettlementUI);
    ASSERT_NE(settlement, nullptr);
    EXPECT_EQ(settlement->getControllerModel(CC::BattleUI), battle->mModel);

    for (CC c : {CC::BattleUI, CC::RomFindUI, CC::RankingUI, CC::TaskUI, CC::FriendsUI, CC::SettlementUI,
                 CC::WaitTeamUI})
        EXPECT_NE(cm.getControllerModel(c), nullptr) << NameOf(c);
    for (CC c :
         {CC::GameMainUI, CC::TopInfoUI, CC::PlayerInfoUI, CC::PropBuyUI, CC::CommonPromptUI, CC::floating})
        EXPECT_EQ(cm.getControllerModel(c), nullptr) << NameOf(c);
}

TEST_F(ControllerManagerTest, GameControllerRunsCallbackActionsOnceAndIgnoresOtherPayloads) {
    // Registering twice must leave one GameMain; a second one could run each posted action again.
    cm.RegisterGameController();
    cm.RegisterGameController();
    EXPECT_EQ(cm.registrationOrder(), std::vector<CC>{CC::GameMain});
    int runs = 0;
    PostToMain([&] { ++runs; });
    // An int is not an action that can be run, so this Callback event must pass through the same
    // dispatch without effect, leaving the count at 1.
    EventMgrHelper::Ins().PushEventEx(EventDef::Callback, std::any(42), std::any());
    // Posting only queues the action; it runs inside Dispatch, and the second Dispatch shows that
    // it was taken off the queue.
    EXPECT_EQ(runs, 0);
    EventMgrHelper::Ins().Dispatch();
    EXPECT_EQ(runs, 1);
    EventMgrHelper::Ins().Dispatch();
    EXPECT_EQ(runs, 1);
}

TEST_F(ControllerManagerTest, LoadingControllerLogsTheTestEvent) {
    cm.RegisterAllController();
    // Created after registration, so only what the dispatch logs is counted.
    LogCapture log;
    EventMgrHelper::Ins().PushEvent(EventDef::Test);
    EventMgrHelper::Ins().Dispatch();
    EXPECT_EQ(log.Count("test event"), 1);
}

TEST_F(ControllerManagerTest, ViewWithoutTemplateIsLeftOutAndLoggedWhileTheRestRuns) {
    std::string table = ReadAssetText("Json/GuiConfig.json");
    const std::string from = "\"ResName\": \"UISettingView\"";
    // Stops here if the entry is gone from the config; replace() with npos as its position would
    // throw instead.
    ASSERT_NE(table.find(from), std::string::npos);
    table.replace(table.find(from), from.size(), "\"ResName\": \"UINoSuchView\"");
    LoadGuiConfig(table);

    LogCapture log;
    cm.RegisterAllController();
    // Loads the config again before the first assertion that can leave the test early, so the
    // altered table does not stay in use. The views are already built by now, so the reload does
    // not bring the left-out one back.
    LoadGuiConfig();

    EXPECT_TRUE(log.Has("view Setting left out: template UI/MainUI/UINoSuchView missing"));
    EXPECT_EQ(vm.getView(ViewDef::Setting), nullptr);
    EXPECT_EQ(vm.open(ViewDef::Setting), nullptr);
    // The controller exists even without its view, so code using controller->view has to expect
    // null here.
    auto* setting = cm.Find<UISettingViewController>(CC::SettingUI);
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->view, nullptr);
    // The other seventeen are there and open.
    EXPECT_EQ(vm.registeredViews().size(), 17u);
    EXPECT_NE(vm.open(ViewDef::Main), nullptr);
    EXPECT_TRUE(vm.isShow(ViewDef::Main));
}

}  // namespace
