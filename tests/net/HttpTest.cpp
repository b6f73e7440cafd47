// The HTTP facade against in-test servers on 127.0.0.1: request bytes, signing, failures.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/APP.h"
#include "config/StrUtils.h"
#include "net/RawHttpServer.h"
#include "net/TestServer.h"
#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"
#include "net/http/HttpTransport.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"

namespace {

// Checks what the HTTP singleton puts on the wire and what it reports back. A test points the
// singleton at a local server with UseBase, sends through Get or Post, and reads the result from a
// shared Outcome that the completion fills in. RawHttpServer serves the tests that compare request
// bytes, while TestServer runs httplib handlers for status codes, delays and large bodies.
// Failures are seen from two sides: the callback gets no text, and a log line carries the status
// code. The base addresses, clock, time-out and selected address are global state, so the fixture
// sets what its tests rely on.
constexpr const char* kSalt = "s4LtX9q";

// What one request reported, and how often.
struct Outcome {
    std::mutex mu;  // guards the fields below
    int calls = 0;
    std::optional<std::string> text;

    // The callback holds its own shared_ptr, so a report that arrives after the test has given up
    // still writes to a live Outcome. The pointer is passed in because the struct cannot produce
    // one from this.
    HTTP::TextCallback Callback(std::shared_ptr<Outcome> self) {
        return [self](std::optional<std::string> t) {
            std::scoped_lock lock(self->mu);
            ++self->calls;
            self->text = std::move(t);
        };
    }
    int Calls() {
        std::scoped_lock lock(mu);
        return calls;
    }
    // Returns a copy taken under the lock, so the caller can compare it while a further report
    // might still write.
    std::optional<std::string> Text() {
        std::scoped_lock lock(mu);
        return text;
    }
};

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        APP::Ins().httpAddress = HttpServerAddress::tesk;
        // A fixed clock makes the ts header and the token predictable: every signed request under
        // this fixture carries 12.34567 unless the test sets another clock.
        HTTP::Ins().SetClock([] { return 12.34567f; });
        HTTP::Ins().SetTimeoutMs(5000);
    }
    // Undoes a short time-out set by a test, which would otherwise carry over to tests outside
    // this fixture.
    void TearDown() override { HTTP::Ins().SetTimeoutMs(5000); }

    static void UseBase(int port) {
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        // The second and third bases have a path suffix, so a request built on the wrong one would
        // show it in its request line.
        HTTP::Ins().Configure(base, base + "/formal", base + "/intranet", kSalt);
    }

    // Sends and waits for the single report.
    static std::shared_ptr<Outcome> Get(const std::string& path) {
        auto o = std::make_shared<Outcome>();
        HTTP::Ins().HttpAsyncGet(path, o->Callback(o));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. After a time-out the caller gets an Outcome with no calls and
        // no text.
        EXPECT_TRUE(WaitFor([&] { return o->Calls() > 0; }));
        return o;
    }
    static std::shared_ptr<Outcome> Post(const std::string& path, const std::string& body) {
        auto o = std::make_shared<Outcome>();
        HTTP::Ins().HttpAsyncPost(path, body, o->Callback(o), true);
        EXPECT_TRUE(WaitFor([&] { return o->Calls() > 0; }));
        return o;
    }
};

// Content-Length 11 is the ten characters of the JSON object plus the line feed, which belongs to
// the body and is expected back in the text.
const std::string kOkResponse =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\nConnection: close\r\n\r\n"
    "{\"code\":0}\n";

TEST_F(HttpTest, GetSendsContentTypeAndNoSigningHeaders) {
    RawHttpServer server(kOkResponse);
    UseBase(server.port());
    auto o = Get(HTTPConst::version);
    EXPECT_EQ(o->Text(), std::optional<std::string>("{\"code\":0}\n"));
    // Stops the test before Requests()[0] is read from an empty list.
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string want = "GET /res/version HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                             "\r\nAccept: */*\r\nContent-Type: application/json; charset=utf-8\r\n\r\n";
    // The whole request is compared, so an added header, a changed order or different letter case
    // fails here.
    EXPECT_EQ(server.Requests()[0], want);
}

TEST_F(HttpTest, PostIsSignedOverSaltAndBody) {
    RawHttpServer server(kOkResponse);
    UseBase(server.port());
    const std::string body = "{\"fbId\":\"\",\"fbName\":\"\",\"fbIcon\":\"\",\"deviceId\":\"dev-1\"}";
    auto o = Post(HTTPConst::singup, body);
    EXPECT_EQ(o->Text(), std::optional<std::string>("{\"code\":0}\n"));
    ASSERT_EQ(server.Requests().size(), 1u);
    // Two digests share the salt: signature covers the body, token covers the text of the ts
    // header. The body has to be hashed exactly as sent, byte for byte.
    const std::string signature = StrUtils::UserMd5(std::string(kSalt) + body);
    const std::string token = StrUtils::UserMd5(std::string(kSalt) + "12.34567");
    const std::string want =
        "POST /player/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
        "\r\nAccept: */*\r\nsignature: " + signature + "\r\nts: 12.34567\r\ntoken: " + token +
        "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    EXPECT_EQ(server.Requests()[0], want);
}

TEST_F(HttpTest, EmptyPostSendsNoBodyAndSignsTheSaltAlone) {
    RawHttpServer server(kOkResponse);
    UseBase(server.port());
    Post(HTTPConst::log, "");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string req = server.Requests()[0];
    EXPECT_NE(req.find("\r\nsignature: " + StrUtils::UserMd5(kSalt) + "\r\n"), std::string::npos) << req;
    EXPECT_NE(req.find("\r\nContent-Length: 0\r\n"), std::string::npos) << req;
    // The request ends with the blank line that closes the headers, so no body byte follows.
    EXPECT_EQ(req.substr(req.size() - 4), "\r\n\r\n");
}

TEST_F(HttpTest, SigningFollowsBodyAndClock) {
    // Sign is called directly and nothing is sent, so the bases can stay empty; the salt is what
    // counts.
    HTTP::Ins().Configure("", "", "", kSalt);
    const auto a = HTTP::Ins().Sign("{\"playerId\":42}");
    const auto b = HTTP::Ins().Sign("{\"playerId\":43}");
    EXPECT_NE(a.signature, b.signature);
    HTTP::Ins().SetClock([] { return 99.5f; });
    const auto c = HTTP::Ins().Sign("{\"playerId\":42}");
    // Same body at a later clock: the signature stays while ts and token change, so the time is
    // bound by the token and not by the signature.
    EXPECT_EQ(c.signature, a.signature);
    EXPECT_EQ(c.ts, "99.5");
    EXPECT_NE(c.token, a.token);
    EXPECT_EQ(c.token, StrUtils::UserMd5(std::string(kSalt) + "99.5"));
}

TEST(HttpSign, SignatureIsUserMd5OfSaltFollowedByText) {
    // The salt adds 7 bytes, so the runs of 55, 56 and 64 hash as 62, 63 and 71 bytes. The first
    // two fit one 64-byte MD5 block but leave no room for its padding and length, and the third
    // spills into a second block. The 5000-byte text covers many blocks.
    const std::string texts[] = {"",
                                 "{}",
                                 "Login failure :dev  msg:\xE5\xA4\xB1",
                                 std::string(55, 'x'),
                                 std::string(56, 'y'),
                                 std::string(64, 'z'),
                                 std::string(5000, 'q')};
    for (const std::string& t : texts) {
        const std::string want = StrUtils::UserMd5(std::string(kSalt) + t);
        EXPECT_EQ(HTTP::SignatureOf(kSalt, t), want) << t.size();
        // Room for 32 hex digits and the terminating zero that the string constructor below relies
        // on.
        char buf[33];
        HTTP::SignatureOf(kSalt, t, buf);
        EXPECT_EQ(std::string(buf), want) << t.size();
    }
    // The well-known MD5 of abc in upper-case hex. It ties the result to a fixed digest, where the
    // loop above only shows that two functions agree.
    EXPECT_EQ(HTTP::SignatureOf("", "abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(HttpTs, FormatsLikeGeneralSevenDigits) {
    // At most seven significant digits, trailing zeros dropped: 1234.5678 rounds to 1234.568. A
    // value with eight digits before the point switches to an exponent of at least two digits,
    // 1.234568e+07.
    const struct {
        float in;
        const char* want;
    } cases[] = {{12.34567f, "12.34567"},
                 {0.0f, "0"},
                 {3.0f, "3"},
                 {1234.5678f, "1234.568"},
                 {0.015625f, "0.015625"},
                 {12345678.0f, "1.234568e+07"}};
    for (const auto& c : cases) EXPECT_EQ(HTTP::FormatTs(c.in), c.want) << c.in;
}

TEST_F(HttpTest, StatusOtherThan200IsAFailureWithoutText) {
    // Atomic because the handler runs on a server thread while the test thread reads it.
    std::atomic<int> targetHits{0};
    TestServer ts;
    httplib::Server& server = ts.http;
    server.Get("/s204", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.Get("/s302", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/target");
    });
    server.Get("/s500", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        // A body that would pass for a success, so the missing text shows that the status alone
        // decides.
        res.set_content("{\"code\":0}", "application/json");
    });
    server.Get("/target", [&](const httplib::Request&, httplib::Response& res) {
        ++targetHits;
        res.set_content("{\"code\":0}", "application/json");
    });
    ts.Start();
    UseBase(ts.port());
    const struct {
        const char* path;
        const char* line;
    } cases[] = {{"/s204", "Handle Http Callback, code:204 content"},
                 {"/s302", "Handle Http Callback, code:302 content"},
                 {"/s500", "Handle Http Callback, code:500 content"}};
    for (const auto& c : cases) {
        // A new capture for each case keeps a line logged by an earlier one from satisfying this
        // check.
        LogCapture log;
        auto o = Get(c.path);
        EXPECT_EQ(o->Text(), std::nullopt) << c.path;
        EXPECT_TRUE(log.Has(c.line)) << c.path;
    }
    EXPECT_EQ(targetHits.load(), 0) << "a redirect was followed";
}

TEST_F(HttpTest, TimeOutReportsOnceWithoutText) {
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;  // guarded by mu
    TestServer ts;
    httplib::Server& server = ts.http;
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mu);
        // Outlasts the 200 ms client time-out, yet gives up after 5 s so that the server thread
        // cannot hang if the test ends early.
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
        res.set_content("late", "text/plain");
    });
    ts.Start();
    UseBase(ts.port());
    HTTP::Ins().SetTimeoutMs(200);
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    auto o = Get("/slow");
    // The bound lies between the 200 ms time-out and the 5 s the handler may wait, so passing
    // means the client gave up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(o->Text(), std::nullopt);
    EXPECT_TRUE(log.Has("Handle Http Callback, code:-1 content"));
    {
        // Changed under the mutex so the handler cannot miss the wake-up between testing release
        // and going to sleep.
        std::scoped_lock lock(mu);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(o->Calls(), 1);
}

TEST_F(HttpTest, RefusedConnectionFailsWithStatusMinusOne) {
    // A port that was free a moment ago and has no listener now.
    int port = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which lets bind pick a free one; getsockname then reads back which
        // it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        ::close(fd);
    }
    UseBase(port);
    LogCapture log;
    auto o = Get(HTTPConst::version);
    EXPECT_EQ(o->Text(), std::nullopt);
    EXPECT_TRUE(log.Has("Handle Http Callback, code:-1 content"));
    EXPECT_EQ(o->Calls(), 1);
}

TEST_F(HttpTest, LongChunkedBodyArrivesWholeAndInvalidUtf8IsReplaced) {
    std::string big;
    // The pattern repeats every 26 bytes and 700 is not a multiple of 26, so a lost or swapped
    // full piece would change the text.
    for (int i = 0; i < 5000; ++i) big.push_back(static_cast<char>('a' + i % 26));
    TestServer ts;
    httplib::Server& server = ts.http;
    server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
            // 5000 bytes leave as seven pieces of 700 and a last one of 100.
            const size_t n = std::min<size_t>(700, big.size() - offset);
            sink.write(big.data() + offset, n);
            // A chunked body has no announced length, so done() is what ends it.
            if (offset + n == big.size()) sink.done();
            return true;
        });
    });
    server.Get("/bad", [](const httplib::Request&, httplib::Response& res) {
        // The length 7 is the full byte count: two letters, FF, C3, the bracket, and E2 82, a
        // three-byte character missing its last byte.
        res.set_content(std::string("ok\xFF\xC3(\xE2\x82", 7), "text/plain");
    });
    ts.Start();
    UseBase(ts.port());
    EXPECT_EQ(Get("/big")->Text(), std::optional<std::string>(big));
    // FF and C3 give one replacement character each, the bracket after C3 survives, and the
    // cut-off E2 82 gives a single one.
    EXPECT_EQ(Get("/bad")->Text(), std::optional<std::string>("ok\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD"));
}

TEST_F(HttpTest, BodyBeyondTheLimitFailsInsteadOfExhaustingMemory) {
    TestServer ts;
    // One byte over, the smallest body that has to be refused.
    const std::size_t size = HttpTransport::kMaxBodyBytes + 1;
    ts.http.Get("/huge", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(size, "application/json",
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                     static const std::string block(64 * 1024, ' ');
                                     (void)offset;
                                     // Hands out at most 64 KiB per call from one shared block, so
                                     // the server never holds the whole body; httplib calls again
                                     // until size bytes are written.
                                     sink.write(block.data(), std::min(length, block.size()));
                                     return true;
                                 });
    });
    ts.Start();
    UseBase(ts.port());
    LogCapture log;
    auto o = Get("/huge");
    EXPECT_EQ(o->Text(), std::nullopt);
    EXPECT_TRUE(log.Has("Handle Http Callback, code:-1 contentresponse body too large"));
}

TEST_F(HttpTest, AddressOutsideTheThreeGivesThePathAloneAndFails) {
    HTTP::Ins().Configure("http://a", "http://b/p", "http://c", kSalt);
    EXPECT_EQ(HTTP::Ins().GetSeverUrl("/res/version"), "http://a/res/version");
    APP::Ins().httpAddress = HttpServerAddress::formal;
    EXPECT_EQ(HTTP::Ins().GetSeverUrl("/res/version"), "http://b/p/res/version");
    // The value 3 selects none of the configured bases. GetSeverUrl then returns the bare path,
    // and a request without a host ends as status -1.
    APP::Ins().httpAddress = static_cast<HttpServerAddress>(3);
    EXPECT_EQ(HTTP::Ins().GetSeverUrl("/res/version"), "/res/version");
    LogCapture log;
    auto o = Get(HTTPConst::version);
    EXPECT_EQ(o->Text(), std::nullopt);
    EXPECT_TRUE(log.Has("Handle Http Callback, code:-1 content"));
    APP::Ins().httpAddress = HttpServerAddress::tesk;
}

TEST(HttpResponse, TextIsAbsentWithoutBodyAndDecodedWithReplacement) {
    // A response whose bytes were never set has no text at all, unlike the empty body in the first
    // row below, which gives an empty string.
    HTTPResponse none;
    EXPECT_EQ(none.GetResponseText(), std::nullopt);
    // Bytes that cannot belong to a valid sequence are replaced one by one, so ED A0 80 gives
    // three replacement characters. A valid start that is merely incomplete is replaced as a
    // whole, so F0 9F 98 gives one.
    const struct {
        std::string in;
        std::string want;
    } cases[] = {
        {"", ""},
        {"h\xC3\xA9llo \xE4\xB8\xAD \xF0\x9F\x98\x80", "h\xC3\xA9llo \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF0\x9F\x98", "\xEF\xBF\xBD"},                          // cut short
        {"a\x80z", "a\xEF\xBF\xBDz"},
    };
    for (const auto& c : cases) {
        HTTPResponse r;
        r.responseBytes = std::vector<std::uint8_t>(c.in.begin(), c.in.end());
        EXPECT_EQ(r.GetResponseText(), std::optional<std::string>(c.want)) << c.in;
    }
}

}  // namespace
