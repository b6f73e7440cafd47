#pragma once
// Shared set-up of the progression screen tests: the packaged tables and texts, the local
// player reset, the Callback runner, a stand-in view for each screen these screens open
// (recording what it was opened with), game-server sends captured, and a stub player service.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/EventMgrHelper.h"
#include "app/LogicEvent.h"
#include "config/AbilityConfig.h"
#include "config/AchievementConfig.h"
#include "config/PropConfig.h"
#include "config/RankingConfig.h"
#include "config/StrConfig.h"
#include "config/StrUtils.h"
#include "config/TaskConfig.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "net/http/HTTP.h"
#include "net/http/PlayerManager.h"
#include "progression/StubService.h"
#include "support/FakeView.h"
#include "support/ScreenTestEnv.h"
#include "support/WaitFor.h"
#include "ui/UiTestEnv.h"
#include "ui/framework/GameController.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"

// Records the events of one identifier, copying the slots the tests read.
class EventRecorder : public EventHandler {
  public:
    explicit EventRecorder(EventDef ev) { RegisterEvent(ev); }
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        EventHandler::HandleEvent(ev, le);
        seen.push_back({le->IntParam0, le->IntParam1, le->StrParam0});
    }
    struct Seen {
        int int0;
        int int1;
        std::string str0;
    };
    std::vector<Seen> seen;
};

class ProgressionTest : public ScreenTest<> {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        LoadTable<StrConfig>("Json/StrConfig.json");
        LoadTable<PropConfig>("Json/PropConfig.json");
        LoadTable<TaskConfig>("Json/TaskConfig.json");
        LoadTable<AchievementConfig>("Json/AchievementConfig.json");
        LoadTable<AbilityConfig>("Json/AbilityConfig.json");
        LoadTable<RankingConfig>("Json/RankingConfig.json");
        PlayerManager::Ins().player = Player(true);
        Self().uid = 7;
        Self().name = "Me";
        gameController_ = std::make_unique<GameController>();
        for (ViewDef id : {ViewDef::Main, ViewDef::TopInfo, ViewDef::CommonPrompt, ViewDef::RinkRoom})
            ViewManager::Ins().Register(id, &stand_ins_[id]);
        CaptureSends(sent);
    }
    void TearDown() override {
        StopCapturingSends();
        // Let answers still in flight land before the stub service goes away.
        Pump();
        ScreenTest::TearDown();
        gameController_.reset();
        service.reset();
        PlayerManager::Ins().player = Player(true);
    }

    static Player& Self() { return PlayerManager::Ins().GetPlayer(); }

    // Starts the stub player service and points the HTTP layer at it.
    void Serve(StubService::Answer answer) {
        service = std::make_unique<StubService>(std::move(answer));
        HTTP::Ins().Configure(service->base(), service->base(), service->base(), "salt123");
        HTTP::Ins().SetAddressSource([] { return 0; });
    }

    // One event dispatch (events and posted Callbacks of the previous frame).
    static void Pump() { EventMgrHelper::Ins().Dispatch(); }
    // Dispatches until `pred` holds or the deadline passes.
    template <class Pred>
    static bool PumpUntil(Pred pred) {
        return WaitFor([&] {
            Pump();
            return pred();
        });
    }

    FakeView& StandIn(ViewDef id) { return stand_ins_[id]; }

    static bool Visible(Node* n) { return n && n->IsVisible(); }
    static bool Interactable(Node* n) {
        Button* b = n ? n->Get<Button>() : nullptr;
        return b && b->interactable;
    }
    static Node* Find(Node* root, const char* name) { return BaseEuiView::FindChildIn(root, name); }

    std::unique_ptr<StubService> service;

  private:
    std::unique_ptr<GameController> gameController_;
    std::map<ViewDef, FakeView> stand_ins_;
};

// A fixture for one screen: its controller made (building the view) after the common set-up,
// and destroyed after the common tear-down.
template <class Controller>
class ScreenControllerTest : public ProgressionTest {
  protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        ctrl = std::make_unique<Controller>();
        ASSERT_NE(ctrl->view, nullptr);
        view = ctrl->view;
    }
    void TearDown() override {
        ProgressionTest::TearDown();
        ctrl.reset();
    }

    std::unique_ptr<Controller> ctrl;
    decltype(Controller::view) view = nullptr;
};
