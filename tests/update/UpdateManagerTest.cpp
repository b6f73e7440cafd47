// The version check against an in-test player service.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/APP.h"
#include "engine/DebugLog.h"
#include "net/TestServer.h"
#include "net/http/HTTP.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"
#include "update/UpdateManager.h"

namespace {

// Points the update singleton at a loopback server and records what its hooks receive. Posted
// actions are stored instead of run, so a test can look at the state between the answer and the
// main thread's turn.
class UpdateManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        APP::Ins().httpAddress = HttpServerAddress::tesk;
        server.http.Get("/res/version", [this](const httplib::Request&, httplib::Response& res) {
            std::scoped_lock lock(mu);
            ++hits;
            res.set_content(body, "application/json");
        });
        server.Start();
        HTTP::Ins().Configure(server.base(), "", "", "salt123");
        UpdateManager& um = UpdateManager::Ins();
        // The record lives in a singleton, so one left by an earlier test would hide a failure to
        // store or to refuse a new one.
        um.SetVerData(nullptr);
        um.DeviceId = [] { return std::string("dev-7"); };
        // May be called from another thread than the test's, hence the lock; the action is moved
        // into the list and waits there until a test calls it.
        um.PostMain = [this](std::function<void()> a) {
            std::scoped_lock lock(mu);
            posted.push_back(std::move(a));
        };
        um.OnLoadError = [this](const std::string& text, std::function<void()> retry) {
            std::scoped_lock lock(mu);
            errors.push_back(text);
            retries.push_back(std::move(retry));
        };
        // The type number is put in front of the text, so a single string comparison checks both,
        // as in "1 UpdateVersion:maintenance".
        DebugLog::SetRemoteSink([this](const std::string& text, int type) {
            std::scoped_lock lock(mu);
            remote.push_back(std::to_string(type) + " " + text);
        });
    }
    void TearDown() override {
        // The hooks set here capture the fixture and must be cleared before it is destroyed.
        // DeviceId captures nothing and can stay.
        DebugLog::SetRemoteSink(nullptr);
        UpdateManager::Ins().PostMain = nullptr;
        UpdateManager::Ins().OnLoadError = nullptr;
        UpdateManager::Ins().SetVerData(nullptr);
    }

    void Serve(std::string text) {
        std::scoped_lock lock(mu);
        body = std::move(text);
    }
    // Runs Update and waits until it either posted the action or reported an error.
    void RunUpdate(bool* ran) {
        // The action writes through the caller's pointer, so the flag has to live until the posted
        // action has been called or dropped.
        UpdateManager::Ins().Update([ran] { *ran = true; });
        // The wait ends as soon as either list has an entry, so a test that calls this again must
        // clear the old entries first or it would return at once. A failed assertion leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(WaitFor([this] {
            std::scoped_lock lock(mu);
            return !posted.empty() || !errors.empty();
        }));
    }

    std::mutex mu;  // guards the fields below up to the server
    std::string body;
    int hits = 0;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> errors;
    std::vector<std::function<void()>> retries;
    std::vector<std::string> remote;
    // Last, so it stops before the fields its handler uses go away.
    TestServer server;
};

TEST_F(UpdateManagerTest, AcceptedRecordIsKeptAndTheActionRunsOnTheMainThread) {
    Serve(R"({"code":0,"msg":"ok","data":{"gameVersion":"12","rpcEndpoint":"h:9000","isLogInfo":1}})");
    bool ran = false;
    LogCapture log;
    RunUpdate(&ran);
    // Held while the posted action runs below. That works because the action just sets a flag; one
    // that called a hook would lock the same mutex twice.
    std::scoped_lock lock(mu);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(ran) << "the action must wait for the main thread";
    posted[0]();
    EXPECT_TRUE(ran);
    auto rec = UpdateManager::Ins().verData();
    // An accepted answer is stored before the action runs, so the action can rely on the record
    // being there.
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->data->rpcEndpoint, std::optional<std::string>("h:9000"));
    EXPECT_EQ(UpdateManager::Ins().ServerGameVersion(), std::optional<std::string>("12"));
    // The service sends the number 1, which is read as true.
    EXPECT_EQ(UpdateManager::Ins().IsLogInfo(), std::optional<bool>(true));
    // Exactly one remote line is expected: type 0, with the id that the DeviceId hook returned.
    EXPECT_EQ(remote, std::vector<std::string>{"0 UpdateVersion :dev-7"});
    EXPECT_TRUE(log.Has("version:{\"code\":0"));
}

TEST_F(UpdateManagerTest, RefusalKeepsTheRecordButNeverRunsTheAction) {
    Serve(R"({"code":1,"msg":"maintenance"})");
    bool ran = false;
    RunUpdate(&ran);
    std::scoped_lock lock(mu);
    EXPECT_TRUE(posted.empty());
    ASSERT_EQ(errors.size(), 1u);
    auto rec = UpdateManager::Ins().verData();
    // A refusal is a readable answer, so its record is stored, unlike the unusable answers, which
    // leave none.
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->code, 1);
    // This answer has no data object, and the result is then false rather than no value.
    EXPECT_EQ(UpdateManager::Ins().IsLogInfo(), std::optional<bool>(false));
    EXPECT_EQ(remote.back(), "1 UpdateVersion:maintenance");
    EXPECT_EQ(errors[0].find("maintenance"), std::string::npos) << "the service's msg is never shown";
}

TEST_F(UpdateManagerTest, UnusableAnswersLeaveTheRecordUnchangedAndOfferARetry) {
    // Over three million nines (3 << 20 is 3145728) make the version text far too large, and
    // isLogInfo is text as well.
    std::string huge =
        R"({"code":0,"data":{"gameVersion":")" + std::string(3 << 20, '9') + R"(", "isLogInfo":"x"}})";
    // In order: no body, a page instead of JSON, the code as text, data as a list, data without a
    // game version, and the huge answer.
    const std::string bodies[] = {"",
                                  "<html>busy</html>",
                                  R"({"code":"0"})",
                                  R"({"code":0,"data":[1]})",
                                  R"({"code":0,"data":{"isLogInfo":true}})",
                                  huge};
    for (const std::string& b : bodies) {
        {
            // Emptied before each pass; RunUpdate would otherwise see the previous error and stop
            // waiting too early.
            std::scoped_lock lock(mu);
            errors.clear();
            retries.clear();
        }
        Serve(b);
        LogCapture log;
        bool ran = false;
        RunUpdate(&ran);
        std::scoped_lock lock(mu);
        // Only the first 40 characters label a failure, which keeps the huge body out of the test
        // output.
        EXPECT_TRUE(posted.empty()) << b.substr(0, 40);
        EXPECT_EQ(errors.size(), 1u) << b.substr(0, 40);
        EXPECT_EQ(UpdateManager::Ins().verData(), nullptr) << b.substr(0, 40);
        EXPECT_TRUE(log.Has("version: unreadable answer")) << b.substr(0, 40);
    }
    // The retry fetches again; with a good answer start-up goes on.
    Serve(R"({"code":0,"msg":"ok","data":{"gameVersion":"3"}})");
    std::function<void()> retry;
    {
        std::scoped_lock lock(mu);
        // The retry is copied under the lock and called after it is released, because it leads
        // back to hooks that take the same lock.
        retry = retries.back();
        // Old errors are cleared, and the wait below looks only at the posted list, so just a
        // successful second fetch can end it.
        errors.clear();
    }
    retry();
    EXPECT_TRUE(WaitFor([this] {
        std::scoped_lock lock(mu);
        return !posted.empty();
    }));
    EXPECT_EQ(UpdateManager::Ins().ServerGameVersion(), std::optional<std::string>("3"));
}

TEST_F(UpdateManagerTest, NoAnswerIsReportedWithARetry) {
    // Nothing is expected to listen on port 1, so the connection fails and no HTTP answer arrives.
    HTTP::Ins().Configure("http://127.0.0.1:1", "", "", "salt123");
    bool ran = false;
    RunUpdate(&ran);
    std::scoped_lock lock(mu);
    EXPECT_TRUE(posted.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(retries.size(), 1u);
    // Still null from SetUp: a failed connection must not create a record.
    EXPECT_EQ(UpdateManager::Ins().verData(), nullptr);
}

TEST(VersionCompare, BuildNumberAgainstGameVersion) {
    const struct {
        int build;
        const char* server;
        std::optional<bool> want;
    } cases[] = {
        {12, "12", true},          {12, "13", false},
        {12, "11", true},          {12, "", std::nullopt},
        {12, "1.2", std::nullopt}, {12, "12a", std::nullopt},
        {12, " 12", std::nullopt}, {12, "99999999999", std::nullopt},
        {0, "-1", true},
    };
    // A build is current when it is not lower than the server's number: 12 against 11 is true, 12
    // against 13 is false, and 0 against -1 is true. No value means that the text is no whole
    // number: it is empty, has a dot, a letter or a leading space, or, like 99999999999, does not
    // fit an int.
    for (const auto& c : cases)
        EXPECT_EQ(UpdateManager::IsBuildCurrent(c.build, c.server), c.want) << c.server;
}

}  // namespace
