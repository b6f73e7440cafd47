/*
 * Runs a client connection over UDP, from creating the socket to cleaning up when reading ends.
 * Create opens the transport and hands it to the protocol object, whose presence then marks the
 * connection as live. ReadingLoop processes messages while Proto() is set; Close takes the
 * protocol away and shuts the socket, which wakes a blocked receive. However the loop ends, it
 * tells the disconnection handler, closes, and leaves the connection manager.
 */
#include "rpc/UdpRealRpcConnection.h"

#include "engine/DebugLog.h"
#include "rpc/BufferIOStreamTransport.h"
#include "rpc/RpcConnectionManager.h"
#include "rpc/TUdp.h"

// Since the table is shared, sequence ids must be unique across all UDP connections: adding an id
// already present replaces the earlier call's entry.
TransactionTable& UdpRealRpcConnection::ClassTransMap() {
    static auto* table = new TransactionTable();  // never destroyed: completions may run at exit
    return *table;
}

DuplexProcessor& UdpRealRpcConnection::Processor() {
    static DuplexProcessor processor;
    return processor;
}

std::shared_ptr<UdpRealRpcConnection> UdpRealRpcConnection::Create(const std::string& address,
                                                                   std::int32_t port,
                                                                   RpcConnectionType type) {
    // The constructor is protected, so make_shared cannot reach it.
    std::shared_ptr<UdpRealRpcConnection> conn(new UdpRealRpcConnection(address, port, type));
    conn->endpoint_ =
        asio::ip::udp::endpoint(asio::ip::make_address(address), static_cast<unsigned short>(port));
    DebugLog::Log("------------------------------------connect " + address + ":" + std::to_string(port) +
                  "----------------------------------------");
    auto udp = std::make_unique<TUdp>(address, port);
    // Open must come before LocalPort, because connecting is what binds the local port. The raw
    // pointer is taken before udp is moved into the buffer below.
    udp->Open();
    conn->udp_ = udp.get();
    conn->localPort_ = udp->LocalPort();
    conn->SetProto(
        std::make_shared<TBinaryProtocol>(std::make_unique<BufferIOStreamTransport>(std::move(udp))));
    return conn;
}

int UdpRealRpcConnection::LocalPort() const {
    // Uses the number saved in Create and leaves udp_ alone, as that pointer is valid only while
    // the protocol object lives.
    return Proto() ? localPort_ : 0;
}

void UdpRealRpcConnection::SetDisconnectionEvent(OnDisconnection handler) {
    std::scoped_lock lock(eventLock_);
    rpcEvent = std::move(handler);
}

// Returns a copy so that the handler runs without eventLock_ held and may itself call
// SetDisconnectionEvent.
OnDisconnection UdpRealRpcConnection::GetDisconnectionEvent() {
    std::scoped_lock lock(eventLock_);
    return rpcEvent;
}

void UdpRealRpcConnection::Close() {
    // This local reference keeps the protocol and its transport alive until the shutdown steps are
    // done.
    std::shared_ptr<TBinaryProtocol> proto = TakeProto();
    if (proto && proto->Transport()) {
        {
            // Shut the socket first (that also frees a sender blocked in a write), then drop the write
            // buffer between envelopes, never inside one.
            if (auto* buffered = dynamic_cast<BufferIOStreamTransport*>(proto->Transport()))
                buffered->Inner()->Close();
            std::scoped_lock lock(proto->WriteLock());
            proto->Transport()->Close();
        }
        DebugLog::Remote(" proto Close", 1);
    }
}

// Fails outstanding calls without closing the socket, which is left to Close.
void UdpRealRpcConnection::Destroy() {
    FailAllOutstanding("");
}

void UdpRealRpcConnection::ReadingLoop() {
    bool failed = false;  // false: the loop ended because the owner closed the connection
    try {
        while (Proto()) Processor().Process(*this);
    } catch (const std::exception& e) {
        // An exception with the protocol still in place is a real failure; with it gone, the
        // exception is just the effect of Close waking the receive, so it is logged at debug
        // level.
        failed = Proto() != nullptr;
        if (failed)
            DebugLog::LogError(std::string("Reading thread ") + e.what());
        else
            DebugLog::LogDebug(std::string("Reading thread ") + e.what());
    }
    // Told like the TCP kind, so an owner can reconnect.
    if (OnDisconnection handler = GetDisconnectionEvent()) {
        // The handler runs on the reading thread, before Close. Its exceptions stop here so that
        // the cleanup below still takes place.
        try {
            handler(*this);
        } catch (const std::exception& e) {
            DebugLog::LogError(std::string("OnDisconnection ") + e.what());
        }
    }
    Close();
    RpcConnectionManager::INSTANCE().RemoveConnection(remoteAddress_, remotePort_, this);
    const std::string line =
        remoteAddress_ + ":" + std::to_string(remotePort_) + "------------------IO thread has dead";
    DebugLog::Write(failed ? LogLevel::Error : LogLevel::Info, line);
    DebugLog::Remote(line, 1);
}

void UdpRealRpcConnection::LogEncodeFailure(const std::string& error) {
    DebugLog::Remote(" request.Encode  : " + error, 1);
}

void UdpRealRpcConnection::LogRegistered(std::int32_t seqid, int count) {
    DebugLog::Remote(std::to_string(seqid) + " craeted   " + std::to_string(count), 0);
}

// Unlike the two hooks above, which log remotely only, a send failure is also written to the
// screen.
void UdpRealRpcConnection::LogSendFailure(const std::string& error) {
    DebugLog::Screen("SendRequest error:" + error);
    DebugLog::Remote("SendRequest error:" + error, 1);
}
