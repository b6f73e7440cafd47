#include <gtest/gtest.h>

#include "CannedHttp.h"
#include "EngineFixture.h"
#include "engine/Engine.h"
#include "engine/WebRequest.h"
#include "support/WaitFor.h"

// Many loads in flight at once on the worker threads: each completes exactly once, on the
// main thread, with its own answer.
TEST(WebRequestConcurrency, ParallelLoadsEachReportOnceOnTheMainThread) {
    Engine& e = Engine::Ins();
    e.Reset();
    e.BindMainThread();
    CannedHttp server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    TempDir dir;
    std::string file = dir.Write("local.txt", "local");

    constexpr int kEach = 20;
    std::vector<int> calls(2 * kEach, 0);  // main thread only
    int wrongThread = 0, failed = 0;
    for (int i = 0; i < 2 * kEach; ++i) {
        std::string url = i % 2 ? server.Url("/r" + std::to_string(i)) : "file://" + file;
        WebRequest::Get(url, [&, i](const WebResult& r) {
            ++calls[static_cast<std::size_t>(i)];
            if (!e.IsMainThread()) ++wrongThread;
            if (!r.ok || r.body != (i % 2 ? "ok" : "local")) ++failed;
        });
    }
    bool done = WaitFor([&] {
        e.RunFrame(0.016f);
        return WebRequest::Pending() == 0;
    });
    e.RunFrame(0.016f);
    ASSERT_TRUE(done) << WebRequest::Pending();
    for (int c : calls) EXPECT_EQ(c, 1);
    EXPECT_EQ(wrongThread, 0);
    EXPECT_EQ(failed, 0);
    e.Reset();
}
