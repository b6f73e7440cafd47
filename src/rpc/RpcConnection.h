#pragma once
// A client connection to one server address and port: the socket, the protocol object through
// which envelopes are written and read, a reading thread that hands each received frame to the
// processor, and the dispatcher of the services offered to the server. Created only by
// RpcConnectionManager. Callers may send from any thread.
#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/ExtendsMessage.h"
#include "rpc/RpcTypes.h"
#include "rpc/TBinaryProtocol.h"
#include "rpc/TransactionTable.h"

enum class RpcConnectionType : std::int32_t {
    SIMPLEX = 0,
    DUPLEX = 1,
    UDP_SIMPLEX = 2,
    UDP_DUPLEX = 3,
    UNKNOW = 4
};
enum class RpcConnectionPosition : std::int32_t { SERVER = 0, CLIENT = 1, UNKNOW = 2 };

class RpcResult;
class ServiceDispatcher;
class RpcDuplexServerTransaction;
class RpcDuplexClientTransaction;
class RpcConnection;

using RpcCallback = std::function<void(std::shared_ptr<RpcResult>)>;
using OnDisconnection = std::function<void(RpcConnection&)>;

class RpcConnection : public std::enable_shared_from_this<RpcConnection> {
  public:
    virtual ~RpcConnection() = default;

    std::shared_ptr<TBinaryProtocol> Proto() const {
        std::scoped_lock lock(protoLock_);
        return proto_;
    }
    std::shared_ptr<ServiceDispatcher> Dispatcher() const {
        std::scoped_lock lock(protoLock_);
        return dispatcher_;
    }
    void Dispatcher(std::shared_ptr<ServiceDispatcher> d) {
        std::scoped_lock lock(protoLock_);
        dispatcher_ = std::move(d);
    }
    virtual TransactionTable& TransMap() = 0;
    virtual void Close() = 0;
    virtual void Destroy() = 0;
    std::shared_ptr<RpcDuplexServerTransaction> CreateServerTransaction(const RpcMethodInfo* method,
                                                                        std::shared_ptr<RpcHandler> iface);
    // Takes the outstanding call out of the class-wide table (nullptr if none).
    std::shared_ptr<RpcDuplexClientTransaction> GetClientTransaction(std::int32_t seqid) {
        return TransMap().Remove(seqid);
    }

    // Sends a call and registers it; returns its sequence id.
    std::int32_t Invoke(std::shared_ptr<ExtendsMessage> extMsg, const std::string& serviceMethodName,
                        RpcCallback callback, std::uint8_t reqType, std::vector<RpcValue> args) {
        return Send(std::move(extMsg), serviceMethodName, std::move(callback), reqType, std::move(args),
                    false);
    }
    // A Call whose callback only hands the result to a waiting thread (it must never block): it runs
    // on the thread that completes the call instead of the pool, saving a thread hand-off per
    // blocking call. For InvokeSync.
    std::int32_t InvokeHandOff(const std::string& serviceMethodName, RpcCallback handOff,
                               std::vector<RpcValue> args) {
        return Send(nullptr, serviceMethodName, std::move(handOff), 1, std::move(args), true);
    }
    std::int32_t Invoke(const std::string& serviceMethodName, RpcCallback callback,
                        std::vector<RpcValue> args) {
        return Invoke(nullptr, serviceMethodName, std::move(callback), 1, std::move(args));
    }
    std::int32_t Service(const std::string& serviceMethodName, std::vector<RpcValue> args) {
        return Invoke(nullptr, serviceMethodName, nullptr, 4, std::move(args));
    }

    virtual bool IsOpen() const = 0;
    virtual bool IsUdp() const = 0;
    RpcConnectionType Type() const { return type_; }
    RpcConnectionPosition Position() const { return position_; }
    const std::string& RemoteAddress() const { return remoteAddress_; }
    std::int32_t RemotePort() const { return remotePort_; }
    std::any Extra() const {
        std::scoped_lock lock(protoLock_);
        return extra_;
    }
    void Extra(std::any v) {
        std::scoped_lock lock(protoLock_);
        extra_ = std::move(v);
    }

    // Runs the reading loop on its own thread for the connection's life.
    void StartReading();

  private:
    std::int32_t Send(std::shared_ptr<ExtendsMessage> extMsg, const std::string& serviceMethodName,
                      RpcCallback callback, std::uint8_t reqType, std::vector<RpcValue> args, bool handOff);

  protected:
    RpcConnection(std::string address, std::int32_t port, RpcConnectionType type)
        : type_(type), remoteAddress_(std::move(address)), remotePort_(port) {}

    // Drops the protocol object; returns it so the caller can close its transport.
    std::shared_ptr<TBinaryProtocol> TakeProto() {
        std::scoped_lock lock(protoLock_);
        return std::move(proto_);
    }
    void SetProto(std::shared_ptr<TBinaryProtocol> p) {
        std::scoped_lock lock(protoLock_);
        proto_ = std::move(p);
    }
    // Fails every outstanding call made on this connection with "Destroy Rpc connection".
    void FailAllOutstanding(const std::string& failurePrefix);
    virtual void ReadingLoop() = 0;
    // Logs a failed registration/send step of Invoke in the kind's own words.
    virtual void LogEncodeFailure(const std::string& error) = 0;
    virtual void LogRegistered(std::int32_t seqid, int count) = 0;
    virtual void LogSendFailure(const std::string& error) = 0;
    virtual bool RegistersOneway() const = 0;

    RpcConnectionPosition position_ = RpcConnectionPosition::CLIENT;
    RpcConnectionType type_;
    std::string remoteAddress_;
    std::int32_t remotePort_;

  private:
    mutable std::mutex protoLock_;  // guards proto_, dispatcher_ and extra_
    std::shared_ptr<TBinaryProtocol> proto_;
    std::shared_ptr<ServiceDispatcher> dispatcher_;
    std::any extra_;
};
