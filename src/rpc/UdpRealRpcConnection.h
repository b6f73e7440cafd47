#pragma once
// Client connection over UDP (the game-server connection). All UDP connections share one table
// of outstanding calls; one-way calls are not registered.
#include <asio/ip/udp.hpp>

#include "rpc/DuplexProcessor.h"
#include "rpc/RpcConnection.h"

class TUdp;

class UdpRealRpcConnection : public RpcConnection {
  public:
    // Fails at once when address is not a numeric IP address, is empty, or port is 0 or less.
    static std::shared_ptr<UdpRealRpcConnection> Create(const std::string& address, std::int32_t port,
                                                        RpcConnectionType type);
    static TransactionTable& ClassTransMap();

    TransactionTable& TransMap() override { return ClassTransMap(); }
    void Close() override;
    void Destroy() override;
    bool IsOpen() const override { return false; }
    bool IsUdp() const override { return true; }
    void SetDisconnectionEvent(OnDisconnection handler);
    OnDisconnection GetDisconnectionEvent();
    const asio::ip::udp::endpoint& Endpoint() const { return endpoint_; }
    // The local port of the socket (for tests and tools); 0 once closed.
    int LocalPort() const;

  protected:
    UdpRealRpcConnection(std::string address, std::int32_t port, RpcConnectionType type)
        : RpcConnection(std::move(address), port, type) {}
    void ReadingLoop() override;
    void LogEncodeFailure(const std::string& error) override;
    void LogRegistered(std::int32_t seqid, int count) override;
    void LogSendFailure(const std::string& error) override;
    bool RegistersOneway() const override { return false; }

  private:
    static DuplexProcessor& Processor();
    std::mutex eventLock_;  // guards rpcEvent
    OnDisconnection rpcEvent;
    asio::ip::udp::endpoint endpoint_;
    TUdp* udp_ = nullptr;  // owned through the protocol object
    int localPort_ = 0;
};
