#pragma once
// Shared set-up of the room and settlement tests: the interface fixture, the packaged texts, a
// local player, the game-server sends captured through ConnectManager's test seam, and stand-in
// views for the screens these two screens open (main menu, top bar, battle, prompt, ranked rooms)
// that record what they were opened with.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/APP.h"
#include "app/EventMgrHelper.h"
#include "app/TimerManager.h"
#include "config/StrConfig.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "net/RawHttpServer.h"
#include "net/http/HTTP.h"
#include "net/http/PlayerManager.h"
#include "rpc/RpcTypes.h"
#include "screens/battle/UIbattleModel.h"
#include "screens/progression/FriendsListModel.h"
#include "support/FakeView.h"
#include "support/ScreenTestEnv.h"
#include "ui/UiTestEnv.h"
#include "ui/framework/BaseController.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/ViewManager.h"

// Holds a model for a controller slot whose real screen these tests do not need.
template <class M>
class ModelHolder : public BaseController {
  public:
    ModelHolder() { held = CreateModel<M>(); }
    M* held = nullptr;
};

inline std::int32_t I32(const RpcValue& v) {
    return v.Is<std::int32_t>() ? v.Get<std::int32_t>() : -99999;
}
inline std::string Str(const RpcValue& v) {
    return v.Is<std::string>() ? v.Get<std::string>() : "<not a text>";
}

inline Player MakePlayer(std::int32_t uid, const std::string& name, std::int32_t status = 0) {
    Player p;
    p.uid = uid;
    p.name = name;
    p.icon = "p1";
    p.linkStatus = status;
    return p;
}

inline std::shared_ptr<Player> Shared(Player p) {
    return std::make_shared<Player>(std::move(p));
}

class RoomsTest : public ScreenTest<> {
  protected:
    static constexpr std::int32_t kUid = 7;

    void SetUp() override {
        ScreenTest::SetUp();
        std::string error;
        ASSERT_TRUE(StrConfig::Parse(ReadAssetText("Json/StrConfig.json"), error)) << error;
        TimerManager::Ins().Reset();
        ControllerManager& cm = ControllerManager::Ins();
        cm.RegisterGameController();  // runs Callback actions
        friends = Hold<FriendsListModel>(ControllerConst::FriendsUI);
        battle = Hold<UIbattleModel>(ControllerConst::BattleUI);
        for (ViewDef d :
             {ViewDef::Main, ViewDef::TopInfo, ViewDef::Battle, ViewDef::CommonPrompt, ViewDef::RinkRoom}) {
            auto v = std::make_unique<FakeView>();
            stand[d] = v.get();
            ViewManager::Ins().Register(d, v.get());
            standIns_.push_back(std::move(v));
        }
        EventMgrHelper::Ins().Init();
        Player& self = PlayerManager::Ins().GetPlayer();
        self.uid = kUid;
        self.name = "Me";
        self.icon = "p2";
        self.SetCurrentState(PlayerState::idle);
        CaptureSends(sent);
        floatingTexts.clear();
        floatWatch.Handler = [this](EventDef ev, LogicEvent* le) {
            if (ev == EventDef::floating) floatingTexts.push_back(le->StrParam0);
        };
        floatWatch.RegisterEvent(EventDef::floating);
    }
    void TearDown() override {
        StopCapturingSends();
        floatWatch.UnRegisterEvent(EventDef::floating);
        Frames(1, 0.0f);  // leave no event of this test for the next
        TimerManager::Ins().Reset();
        ScreenTest::TearDown();
        standIns_.clear();
        PlayerManager::Ins().GetPlayer().SetCurrentState(PlayerState::idle);
    }

    template <class M>
    M* Hold(ControllerConst key) {
        auto h = std::make_unique<ModelHolder<M>>();
        M* m = h->held;
        ControllerManager::Ins().Register(key, std::move(h));
        return m;
    }

    // Points the player service at `server`.
    static void UseServer(const RawHttpServer& server) {
        HTTP::Ins().Configure(server.base(), server.base(), server.base(), "salt123");
        HTTP::Ins().SetAddressSource([] { return 0; });
    }

    static bool Active(const Node* n) { return n && n->activeSelf(); }

    FriendsListModel* friends = nullptr;
    UIbattleModel* battle = nullptr;
    std::map<ViewDef, FakeView*> stand;
    std::vector<std::string> floatingTexts;
    EventHandler floatWatch;

  private:
    std::vector<std::unique_ptr<FakeView>> standIns_;
};
