/*
 * Plays the server's side of the RPC protocol over UDP. A background thread, started by the
 * constructor, decodes each datagram through the catalogue, stores it under a mutex and only then
 * answers a heartbeat, while test threads poll copies of the stored frames. Replies and server
 * calls go to the sender of the latest recorded frame, so the client has to speak first. The
 * public atomics can be switched while the thread runs.
 */
#pragma once
// A stand-in game server on a free UDP port of 127.0.0.1: records every frame the client sends,
// answers heartbeats as told, and calls the client's "GameCallback" methods.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rpc/RpcBody.h"
#include "rpc/RpcCatalog.h"
#include "rpc/RpcRequest.h"
#include "rpc/StringHashCode.h"
#include "support/WaitFor.h"

using Bytes = std::vector<std::uint8_t>;

// The raw body is kept beside the decoded arguments so that tests can compare exact bytes. The
// arguments stay empty when the key is unknown or decoding fails.
struct SeenFrame {
    std::string method;  // wire name, or "?" for a key the catalogue does not know
    std::uint8_t type = 0;
    std::int32_t seqid = 0;
    Bytes body;
    std::vector<RpcValue> args;  // decoded with the catalogue's parameter types
};

class GameServerPeer {
  public:
    // What a heartbeat gets back: a value, or nothing at all.
    std::atomic<bool> answerHeartbeats{true};
    // Read anew for each reply, so a change applies from the next answer on.
    std::atomic<std::int64_t> heartbeatValue{1};
    std::atomic<bool> answerWithError{false};  // an Exception reply instead of a result

    GameServerPeer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The port stays zero, which lets the system pick a free one; getsockname then tells
        // which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, once the socket is bound, because the thread uses it straight away.
        reader_ = std::thread([this] { Read(); });
    }
    ~GameServerPeer() { Stop(); }
    GameServerPeer(const GameServerPeer&) = delete;
    GameServerPeer& operator=(const GameServerPeer&) = delete;

    // The server goes away: nothing is read or answered any more.
    void Stop() {
        // The order matters: the reader sees the flag within one 20 ms poll, is joined, and only
        // then is its socket closed. A second call, such as the destructor's after a test's own
        // Stop, finds nothing left to do.
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int Port() const { return port_; }
    std::string Endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

    std::vector<SeenFrame> Frames() const {
        std::scoped_lock lock(mu_);
        return frames_;
    }
    std::vector<SeenFrame> FramesOf(const std::string& method) const {
        std::vector<SeenFrame> out;
        for (auto& f : Frames())
            if (f.method == method) out.push_back(f);
        return out;
    }
    std::optional<SeenFrame> WaitFrame(const std::string& method, std::size_t index = 0,
                                       std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
        // The index counts from zero since the last ClearFrames, so 2 means the third such frame.
        // The result is empty if the deadline passes first.
        std::optional<SeenFrame> found;
        WaitFor(
            [&] {
                auto fs = FramesOf(method);
                if (fs.size() > index) found = fs[index];
                return found.has_value();
            },
            deadline);
        return found;
    }
    void ClearFrames() {
        std::scoped_lock lock(mu_);
        // The client's address is kept, so server calls still work after clearing.
        frames_.clear();
    }
    // Whether the client has sent anything yet (a server call needs its address).
    bool KnowsClient() const {
        std::scoped_lock lock(mu_);
        return haveClient_;
    }

    // Sends a request of `type` (1 Call, 4 Oneway) for "GameCallback.<method>" to the client.
    void CallClient(const std::string& method, std::vector<RpcValue> args, std::uint8_t type = 4,
                    std::int32_t seqid = 900) {
        RpcRequest req;
        req.serviceMethodName = StringHashCode("GameCallback." + method);
        req.requestType = type;
        req.seqId = seqid;
        req.reqArgs = std::move(args);
        req.Encode();
        SendToClient(req.body->ToBinary());
    }

  private:
    static Bytes Envelope(const Bytes& frame) {
        // Four big-endian length bytes that do not count themselves: a frame of 300 bytes starts
        // with 00 00 01 2C.
        auto n = static_cast<std::uint32_t>(frame.size());
        Bytes out{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                  static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
        out.insert(out.end(), frame.begin(), frame.end());
        return out;
    }
    void SendToClient(const Bytes& frame) {
        sockaddr_in to{};
        {
            std::scoped_lock lock(mu_);
            // Copied under the lock and used outside it, as both the reader and test threads send.
            to = client_;
        }
        Bytes d = Envelope(frame);
        ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    void AnswerHeartbeat(std::int32_t seqid) {
        auto v = static_cast<std::uint64_t>(heartbeatValue.load());
        RpcBody reply;
        reply.head.serviceMethodName = StringHashCode("playerServer.heartbeat");
        reply.head.type = answerWithError ? 3 : 2;
        // Repeats the request's number, which ties the reply to its call.
        reply.head.seqid = seqid;
        reply.head.makeToBinary();
        reply.binary = {0x0A, 0x00, 0x00};  // I64 field 0: the result
        // Highest byte first: 1 becomes seven 00 bytes and 01, and -7 becomes seven FF bytes and
        // F9.
        for (int shift = 56; shift >= 0; shift -= 8)
            reply.binary.push_back(static_cast<std::uint8_t>(v >> shift));
        reply.binary.push_back(0x00);
        SendToClient(reply.ToBinary());
    }
    void Read() {
        Bytes buf(65536);
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            // Covers receive errors, which give -1, as well as datagrams too short for the length
            // prefix.
            if (n < 4) continue;
            std::shared_ptr<RpcBody> body;
            try {
                body = RpcBody::FromBuffer(buf.data() + 4, static_cast<std::size_t>(n) - 4);
            } catch (const std::exception&) {
                continue;
            }
            SeenFrame f;
            f.type = body->head.type;
            f.seqid = body->head.seqid;
            f.body = body->binary;
            f.method = "?";
            if (const RpcCatalogEntry* e = RpcCatalog::FindByKey(body->head.serviceMethodName)) {
                f.method = e->wireName;
                RpcRequest req;
                req.body = body;
                // A frame whose arguments cannot be decoded is still recorded, with its raw body.
                try {
                    req.Decode(e->params);
                    f.args = req.reqArgs;
                } catch (const std::exception&) {
                }
            }
            {
                // Recorded before the answer goes out, so a client that has its reply can rely on
                // the frame being visible to the test.
                std::scoped_lock lock(mu_);
                client_ = from;
                haveClient_ = true;
                frames_.push_back(f);
            }
            if (f.method == "playerServer.heartbeat" && f.type == 1 && answerHeartbeats)
                AnswerHeartbeat(f.seqid);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    mutable std::mutex mu_;  // guards frames_, client_, haveClient_
    std::vector<SeenFrame> frames_;
    // Overwritten by each recorded frame, so it follows a client that reconnects from another
    // port.
    sockaddr_in client_{};
    bool haveClient_ = false;
};
