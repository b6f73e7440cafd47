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
#include "support/WaitFor.h"
#include "ui/UiTestEnv.h"
#include "ui/framework/GameController.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"

// A view that only records how it was opened and closed.
class RecordingView : public IBaseView {
  public:
    void setViewTop() override {}
    bool isInit() const override { return true; }
    bool isShow() const override { return shown; }
    void addToParent() override {}
    void removeFromParent() override {}
    void initUI() override {}
    void initData() override {}
    void open(const ViewParams& args) override {
        shown = true;
        opens.push_back(BaseEuiView::CallerParams(args));
    }
    void close(const ViewParams&) override { shown = false; }
    void destroy() override {}
    void setVisible(bool value) override { shown = value; }
    Node* Frame() const override { return nullptr; }

    bool shown = false;
    std::vector<ViewParams> opens;  // the caller's parameter list of each open
};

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

struct SentCall {
    std::string method;
    std::vector<RpcValue> args;
};

class ProgressionTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        LoadTable<StrConfig>("StrConfig");
        LoadTable<PropConfig>("PropConfig");
        LoadTable<TaskConfig>("TaskConfig");
        LoadTable<AchievementConfig>("AchievementConfig");
        LoadTable<AbilityConfig>("AbilityConfig");
        LoadTable<RankingConfig>("RankingConfig");
        PlayerManager::Ins().player = Player(true);
        Self().uid = 7;
        Self().name = "Me";
        gameController_ = std::make_unique<GameController>();
        for (ViewDef id : {ViewDef::Main, ViewDef::TopInfo, ViewDef::CommonPrompt, ViewDef::RinkRoom})
            ViewManager::Ins().Register(id, &stand_ins_[id]);
        ConnectManager::SetSendHookForTests(
            [this](const std::string& method, const std::vector<RpcValue>& args) {
                sends.push_back({method, args});
            });
    }
    void TearDown() override {
        ConnectManager::SetSendHookForTests(nullptr);
        // Let answers still in flight land before the stub service goes away.
        Pump();
        UiTest::TearDown();
        gameController_.reset();
        service.reset();
        PlayerManager::Ins().player = Player(true);
    }

    template <class Table>
    static void LoadTable(const char* name) {
        std::string error;
        ASSERT_TRUE(Table::Parse(ReadAssetText(std::string("Json/") + name + ".json"), error)) << error;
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

    RecordingView& StandIn(ViewDef id) { return stand_ins_[id]; }

    static std::string TextOf(Node* n) {
        Text* t = n ? n->Get<Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    static bool Visible(Node* n) { return n && n->IsVisible(); }
    static bool Click(Node* n) {
        Button* b = n ? n->Get<Button>() : nullptr;
        return b && b->Click();
    }
    static bool Interactable(Node* n) {
        Button* b = n ? n->Get<Button>() : nullptr;
        return b && b->interactable;
    }
    static Node* Find(Node* root, const char* name) { return BaseEuiView::FindChildIn(root, name); }

    std::unique_ptr<StubService> service;
    std::vector<SentCall> sends;

  private:
    std::unique_ptr<GameController> gameController_;
    std::map<ViewDef, RecordingView> stand_ins_;
};
