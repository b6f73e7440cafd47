// Many requests in flight from several threads: each reports exactly once.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "app/APP.h"
#include "net/TestServer.h"
#include "net/http/HTTP.h"
#include "net/http/HttpTransport.h"
#include "support/WaitFor.h"

namespace {

// Runs the HTTP singleton against an in-process httplib server and checks how often and when
// completions run. The first test sends 40 requests from four threads and counts completions in
// atomics, first waiting for the total and then checking the per-request counts. The second holds
// one request in its transfer and then in its completion, using flags as gates, and asks the
// transport at both points whether it is idle. In both, the server starts before its base address
// goes to Configure, and the callbacks write to locals of the test, so the waits come before the
// end of the scope.
TEST(HttpConcurrency, EveryRequestReportsExactlyOnce) {
    TestServer server;
    server.http.Get(
        "/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "text/plain"); });
    server.http.Post("/ok", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");
    });
    server.http.Get("/fail", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    server.Start();
    APP::Ins().httpAddress = HttpServerAddress::tesk;
    HTTP::Ins().Configure(server.base(), "", "", "conc123");

    // httplib listens with a backlog of 5: connections beyond it wait for a SYN retry, so the
    // time-out is long here and the burst moderate.
    HTTP::Ins().SetTimeoutMs(30000);
    constexpr int kThreads = 4, kPerThread = 10;
    // A counter per request id shows a lost report as 0 and a doubled one as 2, which the total
    // alone could hide.
    std::array<std::atomic<int>, kThreads * kPerThread> calls{};
    std::atomic<int> withText{0}, total{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Unique across the threads: t = 2 and i = 3 give 23, and 23 % 3 == 2 makes that
                // one a POST.
                const int id = t * kPerThread + i;
                auto cb = [&, id](std::optional<std::string> text) {
                    ++calls[static_cast<std::size_t>(id)];
                    if (text) ++withText;
                    // Raised last, so that a total of 40 means the other two counters are complete
                    // as well.
                    ++total;
                };
                if (id % 3 == 0) {
                    HTTP::Ins().HttpAsyncGet("/fail", cb);
                } else if (id % 3 == 1) {
                    HTTP::Ins().HttpAsyncGet("/ok", cb);
                } else {
                    HTTP::Ins().HttpAsyncPost("/ok", "{\"n\":" + std::to_string(id) + "}", cb);
                }
            }
        });
    }
    // Joining ends the sending; completions can still be outstanding, hence the wait that follows.
    for (auto& s : senders) s.join();
    ASSERT_TRUE(WaitFor([&] { return total.load() == kThreads * kPerThread; }, std::chrono::seconds(60)));
    HTTP::Ins().SetTimeoutMs(5000);
    for (auto& c : calls) EXPECT_EQ(c.load(), 1);
    // Ids divisible by 3 ask for /fail and get no text. From 0 to 39 that is 40 / 3 rounded up,
    // (40 + 2) / 3 = 14, which leaves 26 with text.
    EXPECT_EQ(withText.load(), kThreads * kPerThread - (kThreads * kPerThread + 2) / 3);
}

// Tests reset what completions post to between two runs: idle means no transfer in flight and
// no completion queued or still running.
TEST(HttpConcurrency, IdleOnlyOnceTheTransferAndItsCompletionAreDone) {
    using namespace std::chrono_literals;
    std::atomic<bool> answer{false}, entered{false}, finish{false}, done{false};
    TestServer server;
    server.http.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        WaitFor([&] { return answer.load(); }, 10s);
        res.set_content("{}", "text/plain");
    });
    server.Start();
    APP::Ins().httpAddress = HttpServerAddress::tesk;
    HTTP::Ins().Configure(server.base(), "", "", "conc123");
    HttpTransport& transport = HttpTransport::Ins();
    // Work left over from an earlier test would make the two not-idle checks below pass for the
    // wrong reason.
    ASSERT_TRUE(transport.WaitIdleForTests(5s)) << "something of another test still running";

    HTTP::Ins().HttpAsyncGet("/slow", [&](std::optional<std::string>) {
        entered = true;
        WaitFor([&] { return finish.load(); }, 10s);
        done = true;
    });
    // The handler waits for answer, still false here, so this wait has to run out.
    EXPECT_FALSE(transport.WaitIdleForTests(100ms)) << "idle while the transfer is out";
    answer = true;
    // Once entered is set the transfer is over and the callback is parked on finish, which is the
    // state the next check needs.
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
    EXPECT_FALSE(transport.WaitIdleForTests(100ms)) << "idle while the completion runs";
    finish = true;
    EXPECT_TRUE(transport.WaitIdleForTests(5s));
    // Set as the callback's last step, so an idle report that came too early would find it false.
    EXPECT_TRUE(done.load());
}

}  // namespace
