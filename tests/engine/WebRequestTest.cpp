/*
 * Loads files and HTTP addresses through WebRequest::Get and checks what the callback receives.
 * Get only starts the load; the result is handed over on the main thread while a later frame runs,
 * so the tests keep running frames until their callback has been called. HTTP cases talk to a
 * local server with a canned answer. Success and failure arrive by the same callback, once per
 * request, and are told apart by ok, status and error.
 */
#include "engine/WebRequest.h"

#include <gtest/gtest.h>

#include <thread>

#include "CannedHttp.h"
#include "EngineFixture.h"
#include "support/WaitFor.h"

using WebRequestTest = EngineTest;

namespace {

// Runs frames until `pred` holds or the deadline passes.
template <class Pred>
bool FramesUntil(Pred pred, std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
    // Results are delivered by frames, so merely sleeping would never see one. Each poll therefore
    // runs a frame before it tests the predicate, and a result that never comes ends as false at
    // the deadline instead of hanging the test.
    return WaitFor(
        [&] {
            Engine::Ins().RunFrame(0.016f);
            return pred();
        },
        deadline);
}

}  // namespace

TEST_F(WebRequestTest, FileUrlIsReadAndDeliveredOnTheMainThreadInALaterFrame) {
    // The explicit length 6 keeps the zero byte and what follows it. Built from the literal alone,
    // the string would end after the four bytes before the zero.
    std::string path = data.Write("WebCache/ImageCache/pic.png", std::string("\x89PNG\0\x01", 6));
    int calls = 0;
    WebResult got;
    std::thread::id where;
    engine().RunFrame(0.016f);
    WebRequest::Get("file://" + path, [&](const WebResult& r) {
        ++calls;
        got = r;
        where = std::this_thread::get_id();
    });
    EXPECT_EQ(calls, 0);  // never inside Get
    EXPECT_EQ(WebRequest::Pending(), 1);
    ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
    // The extra frames give a second, unwanted delivery the chance to show up.
    for (int i = 0; i < 3; ++i) engine().RunFrame(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_TRUE(got.ok);
    // A file that was read reports 200 like a web answer, so callers need no separate check for
    // files.
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(WebRequest::Pending(), 0);
}

TEST_F(WebRequestTest, RequestMadeDuringAFrameIsNotDeliveredInThatFrame) {
    std::string path = data.Write("a.txt", "x");
    std::int64_t startedIn = 0, deliveredIn = 0;
    // The posted function runs inside a frame, so startedIn is the number of the frame that made
    // the request. Zero in deliveredIn means not delivered yet.
    engine().RunOnMainThread([&] {
        startedIn = Time::frameCount();
        WebRequest::Get("file://" + path, [&](const WebResult&) { deliveredIn = Time::frameCount(); });
    });
    ASSERT_TRUE(FramesUntil([&] { return deliveredIn != 0; }));
    EXPECT_GT(deliveredIn, startedIn);
}

TEST_F(WebRequestTest, MissingFileAndBadUrlsReportOnceWithAClearError) {
    const struct {
        std::string url;
        const char* errorPart;
    } cases[] = {
        {"file://" + data.path() + "/nope.png", "file not found"},
        {"file://" + data.path(), "file not found"},  // a folder
        {"file://relative/x.png", "not an absolute file URL"},
        {"ftp://127.0.0.1/x", "unsupported URL"},
        {"", "unsupported URL"},
    };
    // Even a URL that can be refused at once reports through the callback, so a caller has a
    // single place for handling failure.
    for (const auto& c : cases) {
        int calls = 0;
        WebResult got;
        WebRequest::Get(c.url, [&](const WebResult& r) {
            ++calls;
            got = r;
        });
        ASSERT_TRUE(FramesUntil([&] { return calls > 0; })) << c.url;
        engine().RunFrame(0.016f);
        EXPECT_EQ(calls, 1) << c.url;
        EXPECT_FALSE(got.ok) << c.url;
        EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << c.url << " -> " << got.error;
    }
}

TEST_F(WebRequestTest, HttpGetReturnsTheBody) {
    // Content-Length matches the five bytes of the body, so the end of the answer is known.
    CannedHttp server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    int calls = 0;
    WebResult got;
    WebRequest::Get(server.Url("/img/1.png"), [&](const WebResult& r) {
        ++calls;
        got = r;
    });
    ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "hello");
}

TEST_F(WebRequestTest, HttpRedirectIsNotFollowedAndErrorStatusIsAFailure) {
    const struct {
        const char* response;
        long status;
    } cases[] = {
        {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n\r\n", 302},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnah", 404},
    };
    for (const auto& c : cases) {
        CannedHttp server(c.response);
        int calls = 0;
        WebResult got;
        WebRequest::Get(server.Url("/x"), [&](const WebResult& r) {
            ++calls;
            got = r;
        });
        ASSERT_TRUE(FramesUntil([&] { return calls > 0; })) << c.status;
        EXPECT_FALSE(got.ok);
        // The redirect must surface as status 302. Had it been followed, the result would come
        // from the Location address instead.
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.error, "HTTP status " + std::to_string(c.status));
        // A failed status is not tried again either: the server has seen one request.
        EXPECT_EQ(server.requests(), 1);
    }
}

TEST_F(WebRequestTest, UnreachableServerReportsFailure) {
    int port;
    {
        CannedHttp probe("");
        port = std::stoi(probe.Url("").substr(17));
    }  // closed again: nothing listens there now
    int calls = 0;
    WebResult got;
    WebRequest::Get(
        "http://127.0.0.1:" + std::to_string(port) + "/x",
        [&](const WebResult& r) {
            ++calls;
            got = r;
        },
        2000);
    ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
    EXPECT_FALSE(got.ok);
    // No status is checked, since no HTTP answer ever arrived; the failure must still explain
    // itself in the error text.
    EXPECT_FALSE(got.error.empty());
}
