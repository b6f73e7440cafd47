#pragma once
// The game server's side of the duplex UDP protocol: one socket, one envelope per datagram,
// calls from clients dispatched by method key to the handlers registered here, replies for
// Calls, and calls of our own (one-way or expecting a reply) to a client's "GameCallback"
// service. Everything runs on the io_context given to the constructor, which must be run by
// exactly one thread: handlers, sends and time-outs then need no locks.
#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "rpc/RpcTypes.h"
#include "server/game/RefusalLog.h"

class RpcBody;

// Raised by a handler that refuses a call (unknown sender, a uid that is not the sender's):
// logged, and no reply goes back.
class GameRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class GameRpcServer {
  public:
    using Endpoint = asio::ip::udp::endpoint;
    // Runs on the io thread with the decoded arguments (exactly as many as declared). Its result
    // is the reply's value for a Call (absent for a void method).
    using Handler = std::function<RpcValue(const Endpoint& from, std::vector<RpcValue>& args)>;
    // true when the peer replied, false when the call timed out.
    using ReplyCallback = std::function<void(bool replied)>;

    // Largest datagram read; a UDP datagram cannot be longer.
    static constexpr std::size_t kMaxDatagram = 65536;
    // Calls of ours waiting for a reply at once; beyond that new calls go out one-way.
    static constexpr std::size_t kMaxPending = 4096;
    // Envelopes read from one datagram; the rest of a longer one is dropped. A client sends one.
    static constexpr int kMaxEnvelopesPerDatagram = 8;
    // Kernel receive buffer asked for: a burst of a few thousand small datagrams (every client
    // logging in again after a restart) waits there instead of being dropped.
    static constexpr int kReceiveBufferBytes = 4 << 20;
    // Datagrams handled in one turn of the io loop before timers get their say.
    static constexpr int kReceiveBatch = 64;

    explicit GameRpcServer(asio::io_context& io);
    ~GameRpcServer();
    GameRpcServer(const GameRpcServer&) = delete;
    GameRpcServer& operator=(const GameRpcServer&) = delete;

    // Binds host (a numeric IP address) and port (0 picks a free one); an error text on failure.
    std::optional<std::string> Bind(const std::string& host, int port);
    int LocalPort() const { return localPort_; }
    // Registers the handler of "service.method" with its declared parameter types. Before Start.
    void Method(const std::string& wireName, std::vector<const RpcType*> params, Handler handler);
    // Starts receiving (on the io thread).
    void Start();
    // Closes the socket; pending calls are dropped without their callbacks. On the io thread.
    void Close();

    // One-way call of "GameCallback.<method>" (any wire name) to `to`. On the io thread.
    void Oneway(const Endpoint& to, const std::string& wireName, std::vector<RpcValue> args);
    // A Call: `done` runs with true when the reply comes from `to`, with false after `timeout`.
    void Call(const Endpoint& to, const std::string& wireName, std::vector<RpcValue> args,
              std::chrono::milliseconds timeout, ReplyCallback done);

    // Datagrams refused as malformed, and requests refused by a handler or for want of one
    // (for operators and tests; any thread).
    std::uint64_t Malformed() const { return malformed_.load(); }
    std::uint64_t Refused() const { return refused_.load(); }
    // The kernel's receive buffer as granted (bytes), after Bind.
    int ReceiveBufferBytes() const { return receiveBuffer_; }

    // The datagram being handled, for limits that span all of its envelopes: a number that
    // changes with every datagram, and its size in bytes. On the io thread, inside a handler.
    std::uint64_t DatagramSerial() const { return datagramSerial_; }
    std::size_t DatagramSize() const { return datagramSize_; }

    // Refused input is logged through here: one line per cause per interval, with a count.
    RefusalLog& Refusals() { return refusals_; }

  private:
    struct Entry {
        std::string wireName;
        std::string methodName;  // without the service: names the replies
        std::vector<const RpcType*> params;
        Handler handler;
    };
    struct Pending {
        Endpoint to;
        ReplyCallback done;
        std::shared_ptr<asio::steady_timer> timer;
    };

    void Receive();
    void Handle(std::size_t n);
    void OnDatagram(const std::uint8_t* data, std::size_t size, const Endpoint& from);
    void OnFrame(const RpcBody& body, const Endpoint& from);
    void OnRequest(const RpcBody& body, const Endpoint& from);
    void OnReply(const RpcBody& body, const Endpoint& from);
    std::int32_t SendRequest(const Endpoint& to, const std::string& wireName, std::vector<RpcValue> args,
                             std::uint8_t type);
    void SendFrame(const Endpoint& to, const std::vector<std::uint8_t>& frame);
    std::int32_t NextSeqid();

    asio::io_context& io_;
    asio::ip::udp::socket socket_;
    std::atomic<int> localPort_{0};
    std::vector<std::uint8_t> buffer_;
    Endpoint from_;
    std::unordered_map<std::int32_t, Entry> methods_;
    std::map<std::int32_t, Pending> pending_;
    std::uint32_t seqid_ = 0;
    std::atomic<std::uint64_t> malformed_{0};
    std::atomic<std::uint64_t> refused_{0};
    int receiveBuffer_ = 0;
    std::uint64_t datagramSerial_ = 0;
    std::size_t datagramSize_ = 0;
    RefusalLog refusals_;
};
