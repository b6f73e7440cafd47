#include "engine/WebRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "EngineFixture.h"
#include "support/WaitFor.h"

using WebRequestTest = EngineTest;

namespace {

// Answers every connection on 127.0.0.1 with one canned HTTP response.
class CannedHttp {
  public:
    explicit CannedHttp(std::string response) : response_(std::move(response)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 8);
        thread_ = std::thread([this] {
            for (;;) {
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0 || stop_) {
                    if (c >= 0) ::close(c);
                    return;
                }
                char buf[4096];
                std::string req;
                while (req.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    req.append(buf, static_cast<std::size_t>(n));
                }
                ++requests_;
                ::send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~CannedHttp() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        int c = ::socket(AF_INET, SOCK_STREAM, 0);  // wake accept
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port_);
        ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::close(c);
        thread_.join();
        ::close(fd_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }

  private:
    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Runs frames until `pred` holds or the deadline passes.
template <class Pred>
bool FramesUntil(Pred pred, std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
    return WaitFor(
        [&] {
            Engine::Ins().RunFrame(0.016f);
            return pred();
        },
        deadline);
}

}  // namespace

TEST_F(WebRequestTest, FileUrlIsReadAndDeliveredOnTheMainThreadInALaterFrame) {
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
    for (int i = 0; i < 3; ++i) engine().RunFrame(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(WebRequest::Pending(), 0);
}

TEST_F(WebRequestTest, RequestMadeDuringAFrameIsNotDeliveredInThatFrame) {
    std::string path = data.Write("a.txt", "x");
    std::int64_t startedIn = 0, deliveredIn = 0;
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
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.error, "HTTP status " + std::to_string(c.status));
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
    EXPECT_FALSE(got.error.empty());
}
