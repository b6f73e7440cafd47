#include "server/game/GameRpcServer.h"

#include <asio/ip/address.hpp>

#include "engine/DebugLog.h"
#include "rpc/RpcBody.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcResponse.h"
#include "rpc/StringHashCode.h"
#include "rpc/TType.h"

namespace {

std::string Describe(const asio::ip::udp::endpoint& ep) {
    return ep.address().to_string() + ":" + std::to_string(ep.port());
}

}  // namespace

GameRpcServer::GameRpcServer(asio::io_context& io) : io_(io), socket_(io), buffer_(kMaxDatagram) {}

GameRpcServer::~GameRpcServer() {
    asio::error_code ignored;
    socket_.close(ignored);
}

std::optional<std::string> GameRpcServer::Bind(const std::string& host, int port) {
    asio::error_code ec;
    asio::ip::address address = asio::ip::make_address(host, ec);
    if (ec) return "the game server address must be a numeric IP address: '" + host + "'";
    if (port < 0 || port > 65535) return "port out of range: " + std::to_string(port);
    Endpoint ep(address, static_cast<unsigned short>(port));
    socket_.open(ep.protocol(), ec);
    if (!ec) socket_.bind(ep, ec);
    if (ec) {
        asio::error_code ignored;
        socket_.close(ignored);
        return "cannot bind " + Describe(ep) + ": " + ec.message();
    }
    localPort_ = socket_.local_endpoint(ec).port();
    return std::nullopt;
}

void GameRpcServer::Method(const std::string& wireName, std::vector<const RpcType*> params, Handler handler) {
    const auto dot = wireName.find('.');
    Entry e{wireName, dot == std::string::npos ? wireName : wireName.substr(dot + 1), std::move(params),
            std::move(handler)};
    methods_[StringHashCode(wireName)] = std::move(e);
}

void GameRpcServer::Start() {
    Receive();
}

void GameRpcServer::Close() {
    asio::error_code ignored;
    socket_.close(ignored);
    for (auto& [seq, p] : pending_) p.timer->cancel();
    pending_.clear();
}

void GameRpcServer::Receive() {
    socket_.async_receive_from(asio::buffer(buffer_), from_,
                               [this](const asio::error_code& ec, std::size_t n) {
                                   if (ec == asio::error::operation_aborted || !socket_.is_open()) return;
                                   if (!ec) {
                                       OnDatagram(buffer_.data(), n, from_);
                                   } else {
                                       // A refused or failed receive (an ICMP error from an earlier send)
                                       // ends nothing.
                                       DebugLog::LogWarning("game server receive: " + ec.message());
                                   }
                                   Receive();
                               });
}

void GameRpcServer::OnDatagram(const std::uint8_t* data, std::size_t size, const Endpoint& from) {
    // A datagram holds one envelope; several whole ones back to back are read in order, as the
    // client's reader does. Anything that does not add up is dropped whole from there on.
    std::size_t at = 0;
    while (at < size) {
        if (size - at < 4) {
            ++malformed_;
            DebugLog::LogWarning("game server: dropped " + std::to_string(size - at) + " stray bytes from " +
                                 Describe(from));
            return;
        }
        const std::uint32_t n = (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
                                (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
        at += 4;
        if (n == 0 || n > size - at) {
            ++malformed_;
            DebugLog::LogWarning(
                "game server: envelope length " + std::to_string(static_cast<std::int32_t>(n)) +
                " does not fit the datagram of " + std::to_string(size) + " bytes from " + Describe(from));
            return;
        }
        std::shared_ptr<RpcBody> body;
        try {
            body = RpcBody::FromBuffer(data + at, n);
        } catch (const std::exception& e) {
            ++malformed_;
            DebugLog::LogWarning(std::string("game server: bad frame from ") + Describe(from) + ": " +
                                 e.what());
            return;
        }
        at += n;
        OnFrame(*body, from);
    }
}

void GameRpcServer::OnFrame(const RpcBody& body, const Endpoint& from) {
    switch (static_cast<TMessageType>(body.head.type)) {
        case TMessageType::Call:
        case TMessageType::Oneway:
            OnRequest(body, from);
            return;
        case TMessageType::Reply:
        case TMessageType::Exception:
            OnReply(body, from);
            return;
        case TMessageType::Heartbeat:
            return;
        default:
            ++malformed_;
            DebugLog::LogWarning("game server: Unknow message type " + std::to_string(body.head.type) +
                                 " from " + Describe(from));
    }
}

void GameRpcServer::OnRequest(const RpcBody& body, const Endpoint& from) {
    auto it = methods_.find(body.head.serviceMethodName);
    if (it == methods_.end()) {
        ++refused_;
        DebugLog::LogWarning("game server: can not find service for num " +
                             std::to_string(body.head.serviceMethodName) + " from " + Describe(from));
        return;
    }
    const Entry& entry = it->second;
    RpcRequest request;
    request.body = std::make_shared<RpcBody>(body);
    try {
        request.Decode(entry.params);
    } catch (const std::exception& e) {
        ++malformed_;
        DebugLog::LogWarning("game server: " + entry.wireName + " from " + Describe(from) +
                             " does not decode: " + e.what());
        return;
    }
    if (request.reqArgs.size() != entry.params.size()) {
        ++refused_;
        DebugLog::LogWarning("game server: " + entry.wireName + " from " + Describe(from) + " carries " +
                             std::to_string(request.reqArgs.size()) + " of its " +
                             std::to_string(entry.params.size()) + " arguments");
        return;
    }
    RpcValue result;
    try {
        result = entry.handler(from, request.reqArgs);
    } catch (const GameRefused& e) {
        ++refused_;
        DebugLog::LogWarning("game server: refused " + entry.wireName + " from " + Describe(from) + ": " +
                             e.what());
        return;
    } catch (const std::exception& e) {
        ++refused_;
        DebugLog::LogError("game server: " + entry.wireName + " failed: " + e.what());
        return;
    }
    if (body.head.type != static_cast<std::uint8_t>(TMessageType::Call)) return;
    RpcResponse response;
    response.result = std::move(result);
    response.seqId = body.head.seqid;
    response.serviceMethodName = StringHashCode(entry.methodName);
    try {
        response.Encode();
    } catch (const std::exception& e) {
        DebugLog::LogError("game server: reply to " + entry.wireName + " does not encode: " + e.what());
        return;
    }
    SendFrame(from, response.body->ToBinary());
}

void GameRpcServer::OnReply(const RpcBody& body, const Endpoint& from) {
    auto it = pending_.find(body.head.seqid);
    // Replies are matched by seqid, and only from the peer the call went to.
    if (it == pending_.end() || it->second.to != from) {
        ++refused_;
        DebugLog::LogWarning("game server: Can't find the transaction with seqid " +
                             std::to_string(body.head.seqid) + " from " + Describe(from));
        return;
    }
    Pending p = std::move(it->second);
    pending_.erase(it);
    p.timer->cancel();
    if (p.done) p.done(true);
}

std::int32_t GameRpcServer::NextSeqid() {
    ++seqid_;
    if (seqid_ > 0x7fffffffu) seqid_ = 1;  // positive and non-zero, also after wrapping
    return static_cast<std::int32_t>(seqid_);
}

std::int32_t GameRpcServer::SendRequest(const Endpoint& to, const std::string& wireName,
                                        std::vector<RpcValue> args, std::uint8_t type) {
    RpcRequest request;
    request.reqArgs = std::move(args);
    request.seqId = NextSeqid();
    request.serviceMethodName = StringHashCode(wireName);
    request.requestType = type;
    request.Encode();  // our own values: a failure is a programming error and reaches the caller
    SendFrame(to, request.body->ToBinary());
    return request.seqId;
}

void GameRpcServer::Oneway(const Endpoint& to, const std::string& wireName, std::vector<RpcValue> args) {
    SendRequest(to, wireName, std::move(args), static_cast<std::uint8_t>(TMessageType::Oneway));
}

void GameRpcServer::Call(const Endpoint& to, const std::string& wireName, std::vector<RpcValue> args,
                         std::chrono::milliseconds timeout, ReplyCallback done) {
    if (pending_.size() >= kMaxPending) {
        DebugLog::LogWarning("game server: too many calls waiting; " + wireName + " goes one-way");
        Oneway(to, wireName, std::move(args));
        return;
    }
    const std::int32_t seq =
        SendRequest(to, wireName, std::move(args), static_cast<std::uint8_t>(TMessageType::Call));
    auto timer = std::make_shared<asio::steady_timer>(io_, timeout);
    pending_[seq] = Pending{to, std::move(done), timer};
    timer->async_wait([this, seq, wireName](const asio::error_code& ec) {
        if (ec) return;  // answered or closed
        auto it = pending_.find(seq);
        if (it == pending_.end()) return;
        Pending p = std::move(it->second);
        pending_.erase(it);
        DebugLog::LogWarning("game server: no reply to " + wireName + " seqid " + std::to_string(seq));
        if (p.done) p.done(false);
    });
}

void GameRpcServer::SendFrame(const Endpoint& to, const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> envelope(frame.size() + 4);
    const auto n = static_cast<std::uint32_t>(frame.size());
    envelope[0] = static_cast<std::uint8_t>(n >> 24);
    envelope[1] = static_cast<std::uint8_t>(n >> 16);
    envelope[2] = static_cast<std::uint8_t>(n >> 8);
    envelope[3] = static_cast<std::uint8_t>(n);
    std::copy(frame.begin(), frame.end(), envelope.begin() + 4);
    asio::error_code ec;
    socket_.send_to(asio::buffer(envelope), to, 0, ec);
    if (ec) DebugLog::LogWarning("game server: send to " + Describe(to) + " failed: " + ec.message());
}
