#pragma once
// Shared set-up of the game-connection tests: a stand-in game server, a version record naming
// it, the local player, recording views for the screens the connection opens, the bus pumped
// on the test thread (the main thread), and a heartbeat fast enough to wait for.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameServerPeer.h"
#include "app/APP.h"
#include "app/EventHandler.h"
#include "app/EventMgrHelper.h"
#include "app/LogicEvent.h"
#include "config/StrConfig.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "game/ConnectManager.h"
#include "net/http/PlayerManager.h"
#include "rpc/RpcUdpDuplexClient.h"
#include "support/FakeView.h"
#include "support/WaitFor.h"
#include "ui/framework/ViewManager.h"
#include "update/UpdateManager.h"

constexpr std::int32_t kUid = 4242;

inline void SetEndpoint(std::optional<std::string> endpoint) {
    auto ver = std::make_shared<VersionReceive>();
    ver->data.emplace();
    ver->data->rpcEndpoint = std::move(endpoint);
    UpdateManager::Ins().SetVerData(ver);
}

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Ins().BindMainThread();
        std::string error;
        ASSERT_TRUE(StrConfig::Parse(R"({"version":"1","datas":[
            {"id":1,"en":"Invites you","localId":28},
            {"id":2,"en":"Reconnect?","localId":29},
            {"id":3,"en":"Wants to be friends","localId":62}]})",
                                     error))
            << error;
        ViewManager& views = ViewManager::Ins();
        views.clear();
        for (auto& [key, view] : std::map<ViewDef, FakeView*>{{ViewDef::CommonPrompt, &prompt},
                                                              {ViewDef::WaitTeam, &waitTeam},
                                                              {ViewDef::Main, &mainView},
                                                              {ViewDef::BackGround, &background}})
            views.Register(key, view);
        callbacks.Handler = [](EventDef, LogicEvent* le) {
            if (auto* action = std::any_cast<std::function<void()>>(&le->Object0))
                if (*action) (*action)();
        };
        callbacks.RegisterEvent(EventDef::Callback);

        APP::Ins().isPlaying = true;
        Player& me = PlayerManager::Ins().GetPlayer();
        me.uid = kUid;
        me.SetCurrentState(PlayerState::idle);
        SetEndpoint(server->Endpoint());

        ConnectManager& cm = ConnectManager::Ins();
        cm.SetHeartbeatTimingForTests(100, 300);
        cm.failuerCount = 0;
        ConnectManager::SetSendHookForTests(nullptr);
    }
    void TearDown() override {
        ConnectManager& cm = ConnectManager::Ins();
        cm.StopHeartbeatForTests();
        cm.Close();
        ConnectManager::SetSendHookForTests(nullptr);
        Pump();  // run what is still queued while the views exist
        ViewManager::Ins().clear();
        UpdateManager::Ins().SetVerData(nullptr);
    }

    // One event dispatch on the main thread.
    static void Pump() { EventMgrHelper::Ins().Dispatch(); }
    // Pumps until `pred` holds or the deadline passes.
    template <class Pred>
    static bool PumpUntil(Pred pred, std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
        return WaitFor(
            [&] {
                Pump();
                return pred();
            },
            deadline);
    }

    // Connects and waits until the server has seen the login.
    void Connect() {
        ConnectManager::Ins().OnConnection();
        ASSERT_TRUE(server->WaitFrame("playerServer.login")) << "no login reached the server";
    }

    std::unique_ptr<GameServerPeer> server = std::make_unique<GameServerPeer>();
    FakeView prompt{"recording"}, waitTeam{"recording"}, mainView{"recording"}, background{"recording"};
    EventHandler callbacks;
};
