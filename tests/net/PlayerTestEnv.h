#pragma once
// Shared set-up of the local-player tests: a fake player service on 127.0.0.1 answering each
// path with a canned text, a fresh engine and event bus that run Callback actions, recorders
// for raised events, remote log lines and analytics, small ranking and task tables, and a
// clean local player.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/APP.h"
#include "app/EventHandler.h"
#include "app/EventMgrHelper.h"
#include "app/LogicEvent.h"
#include "app/StartupServices.h"
#include "config/RankingConfig.h"
#include "config/TaskConfig.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "net/TestServer.h"
#include "net/http/HTTP.h"
#include "net/http/PlayerManager.h"
#include "support/FakeView.h"
#include "support/StateReset.h"
#include "support/WaitFor.h"
#include "ui/framework/ViewManager.h"

// Answers every GET and POST from `answers` by path (a list of texts is served in turn, the
// last one repeating); a path without an answer gets 404, which the client sees as no answer.
class FakePlayerService {
  public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
    };

    FakePlayerService() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            std::scoped_lock lock(mu_);
            requests_.push_back({req.method, req.path, req.body});
            auto it = answers_.find(req.path);
            if (it == answers_.end() || it->second.empty()) {
                res.status = 404;
                return;
            }
            std::size_t& served = served_[req.path];
            const std::string& text = it->second[std::min(served, it->second.size() - 1)];
            ++served;
            res.set_content(text, "application/json");
        };
        server.http.Get(".*", handle);
        server.http.Post(".*", handle);
        server.Start();
    }

    void Answer(const std::string& path, std::vector<std::string> texts) {
        std::scoped_lock lock(mu_);
        answers_[path] = std::move(texts);
        served_[path] = 0;
    }
    std::vector<Request> Requests(const std::string& path) const {
        std::scoped_lock lock(mu_);
        std::vector<Request> out;
        for (const Request& r : requests_)
            if (r.path == path) out.push_back(r);
        return out;
    }
    std::size_t Count(const std::string& path) const { return Requests(path).size(); }
    std::string base() const { return server.base(); }

  private:
    mutable std::mutex mu_;  // guards the three fields below
    std::map<std::string, std::vector<std::string>> answers_;
    std::map<std::string, std::size_t> served_;
    std::vector<Request> requests_;
    TestServer server;  // last: stopped before the fields its handlers use go away
};

// Runs Callback actions as the game controller does and notes every other event raised.
class EventRecorder : public EventHandler {
  public:
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        EventHandler::HandleEvent(ev, le);
        if (ev == EventDef::Callback) {
            if (auto* fn = std::any_cast<std::function<void()>>(&le->Object0)) (*fn)();
            ++callbacks;
            return;
        }
        seen.push_back(ev);
    }
    int Count(EventDef ev) const { return static_cast<int>(std::count(seen.begin(), seen.end(), ev)); }
    std::vector<EventDef> seen;
    int callbacks = 0;  // Callback actions run
};

class PlayerTestBase : public ::testing::Test {
  protected:
    static constexpr const char* kDevice = "dev-1";

    void SetUp() override {
        Engine& e = Engine::Ins();
        e.Reset();
        e.BindMainThread();
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString("device", kDevice);
        StartupServices& s = StartupServices::Ins();
        s = StartupServices{};
        s.isLogInfo = [] { return std::optional<bool>(true); };
        s.remoteLog = [this](const std::string& path, const std::string& text) {
            uploads.push_back(path + " " + text);
        };
        s.analyticsEvent = [this](const std::string& name) { analytics.push_back(name); };
        for (EventDef ev : {EventDef::Callback, EventDef::AttributeChange, EventDef::UpdateAbility,
                            EventDef::UpdateMission, EventDef::UpdateFriends, EventDef::UpdateProp,
                            EventDef::UpdateRank, EventDef::UpdateAchievement})
            events.RegisterEvent(ev);

        APP::Ins().httpAddress = HttpServerAddress::tesk;
        APP::Ins().loadingGO = nullptr;
        HTTP::Ins().Configure(service.base(), service.base(), service.base(), "s4LtX9q");
        HTTP::Ins().SetTimeoutMs(5000);

        std::string error;
        ASSERT_TRUE(RankingConfig::Parse(
            R"({"version":"1","datas":[{"id":1,"score":0,"icon":"box1"},{"id":2,"score":100,"icon":"box2"},)"
            R"({"id":3,"score":300,"icon":"box3"}]})",
            error))
            << error;
        ASSERT_TRUE(TaskConfig::Parse(
            R"({"version":"1","datas":[{"id":5,"target":3,"type":1},{"id":6,"target":2,"type":2},)"
            R"({"id":7,"target":1,"type":1}]})",
            error))
            << error;
        PlayerManager::Ins().GetPlayer() = Player(true);
        ViewManager::Ins().clear();
    }
    void TearDown() override { StateReset::Run(); }

    // Dispatches the event bus, as frames would, until `pred` holds or the deadline passes.
    template <class Pred>
    bool Pump(Pred pred, std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
        return WaitFor(
            [&] {
                EventMgrHelper::Ins().Dispatch();
                return pred();
            },
            deadline);
    }
    // True when `line` has been uploaded as a remote log line.
    bool Uploaded(const std::string& line) const {
        return std::find(uploads.begin(), uploads.end(), line) != uploads.end();
    }

    static std::string Envelope(int code, const std::string& data, const char* msg = "ok") {
        return std::string(R"({"code":)") + std::to_string(code) + R"(,"msg":")" + msg + "\"" +
               (data.empty() ? "" : R"(,"data":)" + data) + "}";
    }
    // A full player record as the service sends it.
    static std::string PlayerRecord(int id, int coins, int scores, const char* name = "Ann") {
        return std::string(R"({"answer_count":40,"coins":)") + std::to_string(coins) +
               R"(,"coins_max_rank":3,"correct_count":30,"deviceid":"dev-1","facebookid":"","fight_count":12,)"
               R"("icon":"icon_2","id":)" +
               std::to_string(id) + R"(,"life":4,"lifeCDSecond":120,"max_winning_streak_count":5,"name":")" +
               name + R"(","scores":)" + std::to_string(scores) +
               R"(,"scores_max_rank":2,"status":4,"total_coins":900,"winning_count":7,"winning_streak_count":1,)"
               R"("coins_rank":11,"scores_rank":9})";
    }

    Player& Me() { return PlayerManager::Ins().GetPlayer(); }

    FakePlayerService service;
    EventRecorder events;
    std::vector<std::string> uploads;
    std::vector<std::string> analytics;
};
