/*
 * Answers RPC requests and makes calls of its own over one UDP socket, each frame behind a
 * four-byte length. A datagram passes from Handle to OnDatagram, which splits it into envelopes,
 * and OnFrame sends each on to OnRequest or OnReply. Handlers are found in methods_ by the hash of
 * their wire name; calls that expect an answer sit in pending_ by seqid until a reply or a timer
 * takes them out. Bind must succeed before Start. No lock guards this state, so everything has to
 * run on the io_context's one thread.
 */
#include "server/game/GameRpcServer.h"

#include <sys/socket.h>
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

// Returns nothing on success, else an error text. Host names are not resolved. Port 0 lets the
// system pick, which is why localPort_ is read back from the socket after binding.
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
    // SO_RCVBUFFORCE passes the system's cap where we may (root); otherwise the kernel caps
    // SO_RCVBUF at net.core.rmem_max.
    const int want = kReceiveBufferBytes;
    if (::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof want) != 0)
        ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVBUF, &want, sizeof want);
    // The kernel can grant less than was asked without reporting an error, so the size is read
    // back. Linux reports twice the value it set, counting its own bookkeeping.
    int got = 0;
    socklen_t len = sizeof got;
    ::getsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVBUF, &got, &len);
    receiveBuffer_ = got;
    if (got < want)
        DebugLog::LogWarning("game server: receive buffer " + std::to_string(got) + " bytes of the " +
                             std::to_string(want) +
                             " asked for (net.core.rmem_max); a burst of logins may be dropped");
    return std::nullopt;
}

// The entry is keyed by the hash of the full name, but replies carry only the part after the first
// dot: "a.b" is looked up as "a.b" and answered as "b". Registering a name again, or another with
// the same hash, replaces the earlier entry.
void GameRpcServer::Method(const std::string& wireName, std::vector<const RpcType*> params, Handler handler) {
    const auto dot = wireName.find('.');
    Entry e{wireName, dot == std::string::npos ? wireName : wireName.substr(dot + 1), std::move(params),
            std::move(handler)};
    methods_[StringHashCode(wireName)] = std::move(e);
}

void GameRpcServer::Start() {
    asio::error_code ignored;
    socket_.non_blocking(true, ignored);  // Handle drains the socket without blocking
    Receive();
}

void GameRpcServer::Close() {
    asio::error_code ignored;
    socket_.close(ignored);
    // A cancelled timer still runs its handler, but with an error code that makes it return at
    // once, so done is not called for calls cut off here.
    for (auto& [seq, p] : pending_) p.timer->cancel();
    pending_.clear();
}

void GameRpcServer::Receive() {
    socket_.async_receive_from(asio::buffer(buffer_), from_,
                               [this](const asio::error_code& ec, std::size_t n) {
                                   // Closing the socket completes the waiting receive with
                                   // operation_aborted. That is tested before socket_ is touched,
                                   // since the completion may arrive after this object has been
                                   // destroyed. Returning without another Receive ends the chain.
                                   if (ec == asio::error::operation_aborted || !socket_.is_open()) return;
                                   if (!ec) {
                                       Handle(n);
                                   } else {
                                       // A refused or failed receive (an ICMP error from an earlier send)
                                       // ends nothing.
                                       refusals_.Note("receive failed", ec.message());
                                   }
                                   // Started only after Handle is finished, because buffer_ and
                                   // from_ are shared by all receives and a new one may overwrite
                                   // them.
                                   Receive();
                               });
}

void GameRpcServer::Handle(std::size_t n) {
    // This datagram counts towards the batch, so the loop below reads at most kReceiveBatch - 1
    // more. OnDatagram gets from_ by reference, and the next receive overwrites it.
    OnDatagram(buffer_.data(), n, from_);
    // Whatever else waits in the socket is read now, without a trip through the io loop for
    // each datagram, but only a batch at a time so that timers still run during a flood.
    for (int i = 1; i < kReceiveBatch && socket_.is_open(); ++i) {
        asio::error_code ec;
        const std::size_t got = socket_.receive_from(asio::buffer(buffer_), from_, 0, ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) return;
        if (ec) {
            refusals_.Note("receive failed", ec.message());
            return;
        }
        OnDatagram(buffer_.data(), got, from_);
    }
}

void GameRpcServer::OnDatagram(const std::uint8_t* data, std::size_t size, const Endpoint& from) {
    ++datagramSerial_;
    datagramSize_ = size;
    // A datagram holds one envelope; a few whole ones back to back are read in order, as the
    // client's reader does. Anything that does not add up is dropped whole from there on.
    std::size_t at = 0;
    int envelopes = 0;
    while (at < size) {
        if (++envelopes > kMaxEnvelopesPerDatagram) {
            ++malformed_;
            refusals_.Note("too many envelopes in one datagram",
                           std::to_string(size - at) + " bytes left unread from " + Describe(from));
            return;
        }
        if (size - at < 4) {
            ++malformed_;
            refusals_.Note("stray bytes", std::to_string(size - at) + " from " + Describe(from));
            return;
        }
        // Big-endian length. Each byte is widened to unsigned 32 bits before the shift, as a byte
        // of 0x80 or more shifted by 24 would not fit a signed int.
        const std::uint32_t n = (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
                                (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
        at += 4;
        // Compared with the bytes left, not as at + n against size, so no sum can wrap where
        // size_t has 32 bits. In a datagram of 20 bytes the first envelope may hold 1 to 16.
        if (n == 0 || n > size - at) {
            ++malformed_;
            refusals_.Note("bad envelope length", std::to_string(static_cast<std::int32_t>(n)) +
                                                      " in a datagram of " + std::to_string(size) +
                                                      " bytes from " + Describe(from));
            return;
        }
        std::shared_ptr<RpcBody> body;
        try {
            body = RpcBody::FromBuffer(data + at, n);
        } catch (const std::exception& e) {
            ++malformed_;
            refusals_.Note("bad frame", Describe(from) + ": " + e.what());
            return;
        }
        at += n;
        // Dispatched before the next envelope is looked at, so a bad one later in the datagram
        // does not undo what this one did.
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
        // Ignored on purpose: it gets no answer and does not count as malformed.
        case TMessageType::Heartbeat:
            return;
        default:
            ++malformed_;
            refusals_.Note("Unknow message type", std::to_string(body.head.type) + " from " + Describe(from));
    }
}

void GameRpcServer::OnRequest(const RpcBody& body, const Endpoint& from) {
    auto it = methods_.find(body.head.serviceMethodName);
    if (it == methods_.end()) {
        ++refused_;
        refusals_.Note("can not find service",
                       "num " + std::to_string(body.head.serviceMethodName) + " from " + Describe(from));
        return;
    }
    const Entry& entry = it->second;
    RpcRequest request;
    // Copied because the request holds its body through a shared pointer, while the caller only
    // lends a reference.
    request.body = std::make_shared<RpcBody>(body);
    try {
        request.Decode(entry.params);
    } catch (const std::exception& e) {
        ++malformed_;
        refusals_.Note(entry.wireName + " does not decode", Describe(from) + ": " + e.what());
        return;
    }
    // Past this check a handler has exactly one argument for each registered parameter type, so it
    // can index them without testing the count.
    if (request.reqArgs.size() != entry.params.size()) {
        ++refused_;
        refusals_.Note(entry.wireName + " lacks arguments", std::to_string(request.reqArgs.size()) + " of " +
                                                                std::to_string(entry.params.size()) +
                                                                " from " + Describe(from));
        return;
    }
    RpcValue result;
    try {
        result = entry.handler(from, request.reqArgs);
    } catch (const GameRefused& e) {
        // A refusal is counted and noted, while any other exception is also counted but logged as
        // an error. Neither sends a reply, so the peer learns of it only by waiting in vain.
        ++refused_;
        refusals_.Note("refused " + entry.wireName, Describe(from) + ": " + e.what());
        return;
    } catch (const std::exception& e) {
        ++refused_;
        DebugLog::LogError("game server: " + entry.wireName + " failed: " + e.what());
        return;
    }
    // A one-way message has had its effect in the handler by now; its result is dropped.
    if (body.head.type != static_cast<std::uint8_t>(TMessageType::Call)) return;
    RpcResponse response;
    response.result = std::move(result);
    // The peer's seqid goes back unchanged, since a caller such as OnReply's side matches answers
    // by it and not by method name.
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
        refusals_.Note("Can't find the transaction",
                       "seqid " + std::to_string(body.head.seqid) + " from " + Describe(from));
        return;
    }
    // Taken out of the map before done runs, because done may start another Call, which changes
    // pending_ and could invalidate the iterator.
    Pending p = std::move(it->second);
    pending_.erase(it);
    p.timer->cancel();
    // True means that the peer answered: an Exception message ends up here just as a Reply does.
    if (p.done) p.done(true);
}

std::int32_t GameRpcServer::NextSeqid() {
    ++seqid_;
    if (seqid_ > 0x7fffffffu) seqid_ = 1;  // positive and non-zero, also after wrapping
    return static_cast<std::int32_t>(seqid_);
}

// One-way messages use up a seqid too. The number is returned so that Call can file its pending
// entry under it.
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
    // Keeps pending_ bounded. The message still goes out, but nothing waits for an answer and done
    // is not called.
    if (pending_.size() >= kMaxPending) {
        refusals_.Note("too many calls waiting", wireName + " goes one-way");
        Oneway(to, wireName, std::move(args));
        return;
    }
    const std::int32_t seq =
        SendRequest(to, wireName, std::move(args), static_cast<std::uint8_t>(TMessageType::Call));
    auto timer = std::make_shared<asio::steady_timer>(io_, timeout);
    // The map's pointer keeps the timer alive, as the handler below does not capture it. Adding
    // the entry after the send is early enough, because replies are read on this same thread once
    // the call has returned.
    pending_[seq] = Pending{to, std::move(done), timer};
    timer->async_wait([this, seq, wireName](const asio::error_code& ec) {
        if (ec) return;  // answered or closed
        auto it = pending_.find(seq);
        // An expired timer whose handler is already queued can no longer be cancelled; if the
        // reply was handled first, the entry is gone and done must not run twice.
        if (it == pending_.end()) return;
        Pending p = std::move(it->second);
        pending_.erase(it);
        refusals_.Note("no reply to " + wireName, "seqid " + std::to_string(seq));
        if (p.done) p.done(false);
    });
}

// Builds the same envelope OnDatagram reads: a frame of 258 bytes is preceded by 0, 0, 1, 2. A
// failed send is only noted, so to a waiting Call it looks like a lost datagram and ends in its
// timeout.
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
    if (ec) refusals_.Note("send failed", Describe(to) + ": " + ec.message());
}
