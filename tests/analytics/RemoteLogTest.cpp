// Which remote log lines go, and what an upload sends.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analytics/RemoteLog.h"
#include "app/APP.h"
#include "app/EventHandler.h"
#include "app/EventMgrHelper.h"
#include "app/LogicEvent.h"
#include "app/StartupServices.h"
#include "config/StrUtils.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "net/TestServer.h"
#include "net/http/HTTP.h"
#include "support/WaitFor.h"
#include "update/UpdateManager.h"

namespace {

// Builds a version record with the switch set to the given value, or a refused one when there is
// no value.
std::shared_ptr<const VersionReceive> Record(std::optional<int> isLogInfo) {
    auto r = std::make_shared<VersionReceive>();
    if (isLogInfo) {
        r->data.emplace();
        r->data->isLogInfo = *isLogInfo;
    } else {
        r->code = 1;  // a refusal: stored, but no data
    }
    return r;
}

// Kind 0 is an info line and kind 1 an error line. Error lines need only a stored record, even a
// refused one, while info lines also need its switch at 1.
TEST(RemoteLog, LinesGoByTheVersionRecordsSwitch) {
    const struct {
        const char* what;
        std::shared_ptr<const VersionReceive> record;
        std::optional<std::string> info;
        std::optional<std::string> error;
    } cases[] = {
        {"no record yet", nullptr, std::nullopt, std::nullopt},
        {"refused record", Record(std::nullopt), std::nullopt, "/log/upload/error"},
        {"isLogInfo 0", Record(0), std::nullopt, "/log/upload/error"},
        {"isLogInfo 1", Record(1), "/log/upload/info", "/log/upload/error"},
    };
    for (const auto& c : cases) {
        UpdateManager::Ins().SetVerData(c.record);
        EXPECT_EQ(RemoteLog::PathFor(0), c.info) << c.what;
        EXPECT_EQ(RemoteLog::PathFor(1), c.error) << c.what;
    }
    UpdateManager::Ins().SetVerData(Record(0));
    EXPECT_EQ(RemoteLog::IsLogInfo(), std::optional<bool>(false));
    // Taking the record away separates "not known yet" (no value) from "switched off" (false), and
    // leaves none behind for later tests.
    UpdateManager::Ins().SetVerData(nullptr);
    EXPECT_EQ(RemoteLog::IsLogInfo(), std::nullopt);
}

TEST(RemoteLog, UploadPostsThePlainTextSignedOverTheSameBytes) {
    struct Seen {
        std::string path, body, signature, contentType;
    };
    // The handler runs on a server thread while the test polls. Both the mutex and the vector are
    // declared before the server, so they outlive it and the handler's references stay valid.
    std::mutex mu;  // guards seen
    std::vector<Seen> seen;
    TestServer server;
    server.http.Post(R"(/log/upload/(info|error))", [&](const httplib::Request& req, httplib::Response& res) {
        std::scoped_lock lock(mu);
        seen.push_back(
            {req.path, req.body, req.get_header_value("signature"), req.get_header_value("Content-Type")});
        res.set_content("{\"code\":0}", "application/json");
    });
    server.Start();
    APP::Ins().httpAddress = HttpServerAddress::tesk;
    // The last argument is the salt that the signature check below puts in front of the line.
    HTTP::Ins().Configure(server.base(), "", "", "Abc1234");
    // The non-ASCII bytes at the end show that body and signature use the text byte for byte,
    // without escaping.
    const std::string line = "Login failure :dev  msg:\xE5\xA4\xB1\xE8\xB4\xA5";
    RemoteLog::Upload("/log/upload/error", line);
    // The request arrives on another thread, so the test waits for it. A timeout must end the test
    // here, because seen[0] would otherwise read an empty vector.
    ASSERT_TRUE(WaitFor([&] {
        std::scoped_lock lock(mu);
        return !seen.empty();
    }));
    std::scoped_lock lock(mu);
    EXPECT_EQ(seen[0].path, "/log/upload/error");
    EXPECT_EQ(seen[0].body, line);
    EXPECT_EQ(seen[0].signature, StrUtils::UserMd5("Abc1234" + line));
    EXPECT_EQ(seen[0].contentType, "application/json; charset=utf-8");
}

}  // namespace

namespace {

TEST(RemoteLog, AnAnimatedPictureThatFailsToLoadReachesTheRemoteLog) {
    const struct {
        const char* line;
        std::optional<std::string> remote;
    } cases[] = {
        {"Animated picture unreadable: /a/Gif/q7.gif (bad GIF header)",
         "GifLoadError:/a/Gif/q7.gif (bad GIF header)"},
        {"Animated picture missing: Gif/q9", "GifLoadError:Gif/q9"},
        {"Video missing: Video/v1", std::nullopt},
    };
    // Both picture warnings get the same new prefix and keep the rest of their text, such as the
    // path and the reason in brackets. Other warnings give no value and so stay local.
    for (const auto& c : cases) EXPECT_EQ(RemoteLog::GifLoadErrorLine(c.line), c.remote) << c.line;

    // Through the debug log, as the loader reports it, to an error upload.
    Engine::Ins().BindMainThread();
    EventMgrHelper::Ins();
    StartupServices& s = StartupServices::Ins();
    // The hooks set below capture the local uploads by reference, so the saved set has to be put
    // back before this test ends.
    const StartupServices saved = s;
    std::vector<std::string> uploads;
    // False stands for a record whose info switch is off, which still lets error lines through.
    s.isLogInfo = [] { return std::optional<bool>(false); };
    s.remoteLog = [&](const std::string& path, const std::string& text) {
        uploads.push_back(path + " " + text);
    };
    struct CallbackRunner : EventHandler {  // runs Callback actions, as the game controller does
        CallbackRunner() { RegisterEvent(EventDef::Callback); }
        void HandleEvent(EventDef ev, LogicEvent* le) override {
            EventHandler::HandleEvent(ev, le);
            // The pointer form of any_cast gives null for another payload type, so such an event
            // is skipped instead of throwing.
            if (auto* fn = std::any_cast<std::function<void()>>(&le->Object0)) (*fn)();
        }
    } runner;
    RemoteLog::ForwardGifLoadErrors();
    DebugLog::LogWarning("Animated picture unreadable: Gif/q7 (cut short)");
    // The warning is not uploaded on the spot: it travels as a Callback action, so frames must run
    // until the runner above has carried it out.
    EXPECT_TRUE(WaitFor([&] {
        Engine::Ins().RunFrame(0.016f);
        return !uploads.empty();
    }));
    // Comparing the whole list also shows that one warning leads to exactly one upload.
    EXPECT_EQ(uploads, std::vector<std::string>{"/log/upload/error GifLoadError:Gif/q7 (cut short)"});
    s = saved;
}

}  // namespace
