/*
 * Supplies the TCP side of the base class's hooks: Create opens the socket, and the loop that
 * StartReading puts on its own thread runs here until the stream ends.
 */
#pragma once
// Client connection over TCP. All TCP connections share one table of outstanding calls.
#include "rpc/DuplexProcessor.h"
#include "rpc/RpcConnection.h"

class RealRpcConnection : public RpcConnection {
  public:
    // Connects (blocking); fails when the connection cannot be made.
    static std::shared_ptr<RealRpcConnection> Create(const std::string& address, std::int32_t port,
                                                     RpcConnectionType type);
    static TransactionTable& ClassTransMap();

    TransactionTable& TransMap() override { return ClassTransMap(); }
    void Close() override;
    void Destroy() override;
    bool IsOpen() const override;
    // Makes the processor end the loop on a failed read instead of skipping to the next datagram.
    bool IsUdp() const override { return false; }
    // Replaces the previous handler. It runs on the reading thread after the loop has ended.
    void DisconnectionEvent(OnDisconnection handler);

  protected:
    RealRpcConnection(std::string address, std::int32_t port, RpcConnectionType type)
        : RpcConnection(std::move(address), port, type) {}
    void ReadingLoop() override;
    void LogEncodeFailure(const std::string& error) override;
    void LogRegistered(std::int32_t seqid, int count) override;
    void LogSendFailure(const std::string& error) override;
    // Type 4 calls, which Service sends, enter the table too.
    bool RegistersOneway() const override { return true; }

  private:
    static DuplexProcessor& Processor();
    std::mutex eventLock_;  // guards disconnectionEvent
    OnDisconnection disconnectionEvent;
};
