// Which remote log lines go, and what an upload sends.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analytics/RemoteLog.h"
#include "app/APP.h"
#include "config/StrUtils.h"
#include "net/TestServer.h"
#include "net/http/HTTP.h"
#include "support/WaitFor.h"
#include "update/UpdateManager.h"

namespace {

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
    UpdateManager::Ins().SetVerData(nullptr);
    EXPECT_EQ(RemoteLog::IsLogInfo(), std::nullopt);
}

TEST(RemoteLog, UploadPostsThePlainTextSignedOverTheSameBytes) {
    struct Seen {
        std::string path, body, signature, contentType;
    };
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
    HTTP::Ins().Configure(server.base(), "", "", "Abc1234");
    const std::string line = "Login failure :dev  msg:\xE5\xA4\xB1\xE8\xB4\xA5";
    RemoteLog::Upload("/log/upload/error", line);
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
