/*
 * Opens a socket, wraps it in a buffered transport and a binary protocol, and pumps frames to the
 * processor until the stream ends. The protocol pointer doubles as the connection's state: Close
 * takes it away, and the reading loop stops once it is gone. After the loop the disconnection
 * handler runs first, then the socket is closed, and last the connection is removed from the
 * manager.
 */
#include "rpc/RealRpcConnection.h"

#include "engine/DebugLog.h"
#include "rpc/BufferIOStreamTransport.h"
#include "rpc/RpcConnectionManager.h"
#include "rpc/TSocket.h"

TransactionTable& RealRpcConnection::ClassTransMap() {
    static auto* table = new TransactionTable();  // never destroyed: completions may run at exit
    return *table;
}

DuplexProcessor& RealRpcConnection::Processor() {
    static DuplexProcessor processor;
    return processor;
}

std::shared_ptr<RealRpcConnection> RealRpcConnection::Create(const std::string& address, std::int32_t port,
                                                             RpcConnectionType type) {
    const std::string line = "------------------------------------connect " + address + ":" +
                             std::to_string(port) + "----------------------------------------";
    DebugLog::Log(line);
    DebugLog::Remote(line, 0);
    auto socket = std::make_unique<TSocket>(address, port);
    // Connects before the connection object exists: if this throws, the unique_ptr frees the
    // socket and the caller gets no half-built connection.
    socket->Open();
    // make_shared cannot reach the protected constructor, hence the plain new.
    std::shared_ptr<RealRpcConnection> conn(new RealRpcConnection(address, port, type));
    conn->SetProto(
        std::make_shared<TBinaryProtocol>(std::make_unique<BufferIOStreamTransport>(std::move(socket))));
    return conn;
}

bool RealRpcConnection::IsOpen() const {
    auto proto = Proto();
    return proto && proto->Transport() && proto->Transport()->IsOpen();
}

void RealRpcConnection::DisconnectionEvent(OnDisconnection handler) {
    std::scoped_lock lock(eventLock_);
    disconnectionEvent = std::move(handler);
}

void RealRpcConnection::Close() {
    // Only one caller can take the protocol, so a repeated Close gets null and does nothing.
    std::shared_ptr<TBinaryProtocol> proto = TakeProto();
    if (proto && proto->Transport()) {
        // Shut the socket first (that also frees a sender blocked in a write), then drop the write
        // buffer between envelopes, never inside one.
        if (auto* buffered = dynamic_cast<BufferIOStreamTransport*>(proto->Transport()))
            buffered->Inner()->Close();
        std::scoped_lock lock(proto->WriteLock());
        proto->Transport()->Close();
    }
}

void RealRpcConnection::Destroy() {
    // Calls on an open connection may still be answered, so they are failed only once it has been
    // closed.
    if (IsOpen()) return;
    FailAllOutstanding("Destroy:");
}

void RealRpcConnection::ReadingLoop() {
    try {
        while (Proto()) {
            if (!Processor().Process(*this)) break;
        }
    } catch (const std::exception& e) {
        DebugLog::LogError(std::string("Reading thread ") + e.what());
    }
    OnDisconnection handler;
    {
        std::scoped_lock lock(eventLock_);
        // Copied under the lock but called outside it, so a handler may itself call
        // DisconnectionEvent without deadlocking.
        handler = disconnectionEvent;
    }
    if (handler) {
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
    DebugLog::Log(line);
    DebugLog::Screen(line);
    DebugLog::Remote(line, 1);
}

void RealRpcConnection::LogEncodeFailure(const std::string& error) {
    DebugLog::Remote("CreateClientTransaction:" + error, 1);
}

// The count is the value that the table's Add returned to Send.
void RealRpcConnection::LogRegistered(std::int32_t seqid, int count) {
    DebugLog::Log(std::to_string(seqid) + " craeted");
    DebugLog::Log(std::to_string(count));
    DebugLog::Remote(std::to_string(seqid) + " craeted   " + std::to_string(count), 1);
}

void RealRpcConnection::LogSendFailure(const std::string& error) {
    DebugLog::Remote("SendRequest----------" + error, 1);
}
