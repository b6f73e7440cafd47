/*
 * Puts real loopback clients on their own threads against a ControlChannel to check how it shares
 * work with the main thread. Requests arrive while the clients block in recv, and the answers need
 * engine frames, so each test binds its own thread as the main one. The first test runs frames
 * until all clients are through; the second withholds them, so that Stop has to return with a
 * request still pending.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "control/ControlChannel.h"
#include "engine/Engine.h"
#include "support/WaitFor.h"
#include "ui/framework/ViewManager.h"

namespace {

// Hands back a connected descriptor that the caller must close, or -1 with the socket already
// closed.
int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `count` requests one after the other and counts the answers that say ok.
int Converse(int port, int count) {
    int fd = Connect(port);
    if (fd < 0) return 0;
    int ok = 0;
    std::string buffer;
    for (int i = 0; i < count; ++i) {
        const std::string req = "{\"cmd\":\"views\"}\n";
        if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != ssize_t(req.size())) break;
        std::size_t nl;
        // One recv may bring part of an answer or more than one, so bytes gather in buffer until a
        // newline is there, and whatever follows it is kept for the next round.
        while ((nl = buffer.find('\n')) == std::string::npos) {
            char chunk[1024];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ::close(fd);
                return ok;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        if (buffer.substr(0, nl).find("\"ok\":true") != std::string::npos) ++ok;
        buffer.erase(0, nl + 1);
    }
    ::close(fd);
    return ok;
}

TEST(ControlChannelConcurrency, ClientsInParallelAreAllAnsweredBetweenFrames) {
    Engine::Ins().BindMainThread();
    ViewManager::Ins().clear();
    ControlChannel channel;
    ASSERT_TRUE(channel.Start("127.0.0.1", 0));
    constexpr int kClients = 4, kEach = 20;
    std::atomic<int> answered{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, port = channel.port()] {
            answered += Converse(port, kEach);
            ++finished;
        });
    // Frames must run before the joins: a client blocked in recv gets its answer from a frame, so
    // joining first would hang. A client adds to answered before it raises finished, so once
    // finished is 4 the total is complete, 4 * 20 = 80 if nothing was lost.
    EXPECT_TRUE(WaitFor(
        [&] {
            Engine::Ins().RunFrame(1.0f / 60.0f);
            return finished == kClients;
        },
        std::chrono::milliseconds(20000)));
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered, kClients * kEach);
    channel.Stop();
}

TEST(ControlChannelConcurrency, StopReturnsWhileARequestWaitsForTheMainThread) {
    Engine::Ins().BindMainThread();
    ControlChannel channel;
    ASSERT_TRUE(channel.Start("127.0.0.1", 0));
    int fd = Connect(channel.port());
    ASSERT_GE(fd, 0);
    const std::string req = "{\"cmd\":\"views\"}\n";
    ASSERT_EQ(::send(fd, req.data(), req.size(), MSG_NOSIGNAL), ssize_t(req.size()));
    // No frame runs, so the request cannot be answered; Stop must not wait for it.
    const auto start = std::chrono::steady_clock::now();
    channel.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(channel.running());
    ::close(fd);
    // The queued request still runs harmlessly on a later frame.
    Engine::Ins().RunFrame(1.0f / 60.0f);
}

}  // namespace
