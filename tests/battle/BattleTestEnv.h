#pragma once
// Shared set-up of the battle-flow screen tests: the packaged interface, texts, props, rooms and
// (unless a test gives its own) questions; the three battle-flow controllers; game-server sends
// captured through the connection's test seam; floating texts and prompts recorded; recorded
// audio; a local player; frames driven with a fixed step.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/APP.h"
#include "app/EventHandler.h"
#include "app/EventMgrHelper.h"
#include "app/LogicEvent.h"
#include "app/TimerManager.h"
#include "config/PropConfig.h"
#include "config/QuestionConfig.h"
#include "config/RankingConfig.h"
#include "config/StrConfig.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "net/http/HTTP.h"
#include "net/http/PlayerManager.h"
#include "platform/AnalyticsSdk.h"
#include "rpc/RpcTypes.h"
#include "screens/battle/RankedItem.h"
#include "screens/battle/UIBattleViewController.h"
#include "screens/battle/UIRandomFindViewController.h"
#include "screens/battle/UIRinkedRoomViewController.h"
#include "support/FakeView.h"
#include "support/ScreenTestEnv.h"
#include "ui/framework/TipsType.h"

class BattleTest : public ScreenTest<> {
  protected:
    static constexpr std::int32_t kUid = 501;

    void SetUp() override {
        ScreenTest::SetUp();
        dataDir = std::filesystem::temp_directory_path() / ("quiz-battle-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        Engine& engine = Engine::Ins();
        engine.SetDataDir(dataDir.string());
        // One backend for the whole run: sound players stay bound to the backend they met first.
        engine.SetAudioBackend(&audio);
        audio.ClearCalls();
        // Player-service calls made by the screens fail at once on a closed loopback port.
        HTTP::Ins().Configure("http://127.0.0.1:1", "http://127.0.0.1:1", "http://127.0.0.1:1", "salt123");
        AnalyticsSdk::Ins().Init("battle-test", dataDir.string());
        LoadTable<StrConfig>("Json/StrConfig.json");
        LoadTable<PropConfig>("Json/PropConfig.json");
        LoadTable<RankingConfig>("Json/RankingConfig.json");
        LoadTable<QuestionConfig>("Json/QuestionConfig.json");
        TimerManager::Ins().Reset();
        APP::Ins().update.clear();
        RankedItem::paymentPendingUntil = -1;
        CaptureSends(sent);
        floating.Handler = [this](EventDef, LogicEvent* le) { floatingTexts.push_back(le->StrParam0); };
        floating.RegisterEvent(EventDef::floating);
        pkEnd.Handler = [this](EventDef, LogicEvent*) { ++pkEnds; };
        pkEnd.RegisterEvent(EventDef::PKEnd);

        Player& self = PlayerManager::Ins().GetPlayer();
        self = Player(true);
        self.uid = kUid;
        self.name = "me";
        self.gold = 100;
        self.physicalstrength = 5;
        self.propList = std::vector<PropReceiveInfo>{Prop(1, 2), Prop(2, 1), Prop(3, 1)};

        prompt = std::make_unique<FakeView>();
        ViewManager::Ins().Register(ViewDef::CommonPrompt, prompt.get());
        battle = std::make_unique<UIBattleViewController>();
        find = std::make_unique<UIRandomFindViewController>();
        rooms = std::make_unique<UIRinkedRoomViewController>();
        ASSERT_NE(battle->view, nullptr);
        ASSERT_NE(find->view, nullptr);
        ASSERT_NE(rooms->view, nullptr);
        Frames(1);  // lets the bus take up this test's handlers
    }

    void TearDown() override {
        StopCapturingSends();
        EventMgrHelper::Ins().Dispatch();  // nothing of this test reaches the next one
        battle.reset();
        find.reset();
        rooms.reset();
        ScreenTest::TearDown();
        prompt.reset();
        TimerManager::Ins().Reset();
        APP::Ins().update.clear();
        PlayerManager::Ins().GetPlayer() = Player(true);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Replaces the question table with these rows (JSON objects without the braces around the
    // list).
    static void LoadQuestions(const std::string& rows) {
        std::string error;
        ASSERT_TRUE(QuestionConfig::Parse(R"({"version":"t","datas":[)" + rows + "]}", error)) << error;
    }

    static PropReceiveInfo Prop(std::int32_t id, std::int32_t count) {
        PropReceiveInfo p;
        p.id = id;
        p.prop.id = id;
        p.propCount = count;
        return p;
    }

    // The battle tests step 0.05 s frames unless told otherwise.
    static void Frames(int n, float dt = 0.05f) { ScreenTest::Frames(n, dt); }
    // Runs frames until `pred` holds, at most `seconds` of game time.
    template <class Pred>
    static bool RunUntil(Pred pred, float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds; t += dt) {
            if (pred()) return true;
            Frames(1, dt);
        }
        return pred();
    }

    static Player Rival(std::int32_t uid, const std::string& name) {
        Player p;
        p.uid = uid;
        p.name = name;
        return p;
    }
    // Opens the battle as the search screen hands over: the rivals, then the local player.
    void OpenBattle(std::vector<Player> players, int questionId, int mark = 1, int roomLevel = 1) {
        PlayerManager::Ins().GetPlayer().currentState = PlayerState::randommatch;
        players.push_back(PlayerManager::Ins().GetPlayer());
        ViewManager::Ins().open(ViewDef::Battle, {players, questionId, roomLevel, mark});
    }
    // Delivers what was pushed, then waits out the banner: the answers are up.
    bool AnswersUp() {
        Frames(1);
        return RunUntil(
            [this] {
                return !battle->view->answerItems.empty() &&
                       battle->view->answerItems[0]->entity->activeSelf();
            },
            2);
    }

    static void Push(EventDef ev, std::any o0 = {}, std::any o1 = {}, int i0 = -1, int i1 = -1) {
        EventMgrHelper::Ins().PushEventEx(ev, std::move(o0), std::move(o1), i0, i1);
    }

    static int Plays(const std::string& clipStem) { return PlayCount(audio, clipStem); }
    int AnalyticsCount(const std::string& name) const {
        int n = 0;
        for (const AnalyticsEvent& e : AnalyticsSdk::Ins().Sent())
            if (e.name == name) ++n;
        return n;
    }

    std::filesystem::path dataDir;
    static inline RecordingAudioBackend audio;
    EventHandler floating;
    std::vector<std::string> floatingTexts;
    EventHandler pkEnd;
    int pkEnds = 0;
    std::unique_ptr<FakeView> prompt;
    std::unique_ptr<UIBattleViewController> battle;
    std::unique_ptr<UIRandomFindViewController> find;
    std::unique_ptr<UIRinkedRoomViewController> rooms;
};
