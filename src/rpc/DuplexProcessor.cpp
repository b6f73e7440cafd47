/*
 * Takes one envelope per call off the connection's protocol, parses it and routes it by the type
 * byte in its head: 2 and 3 go to the waiting client transaction, 1 and 4 to a service found by
 * method key, and 5 is dropped. The result steers the caller's reading loop: false ends it, while
 * true moves on to the next frame, even when this one failed.
 */
#include "rpc/DuplexProcessor.h"

#include "engine/DebugLog.h"
#include "rpc/RpcBody.h"
#include "rpc/RpcConnection.h"
#include "rpc/RpcDuplexClientTransaction.h"
#include "rpc/RpcDuplexServerTransaction.h"
#include "rpc/ServiceDispatcher.h"

bool DuplexProcessor::Process(TBinaryProtocol&, TBinaryProtocol&) {
    throw NotSupportedException("The method or operation is not implemented.");
}

bool DuplexProcessor::Process(RpcConnection& conn) {
    // The local pointer keeps the protocol alive through this call even if another thread's Close
    // takes it from the connection.
    std::shared_ptr<TBinaryProtocol> proto = conn.Proto();
    if (!proto) return false;
    try {
        std::vector<std::uint8_t> frame;
        try {
            frame = proto->ReadBinary();
        } catch (const std::exception& e) {
            if (!conn.Proto()) return false;  // closed meanwhile: the loop ends quietly
            if (!conn.IsUdp()) {
                // A stream that failed or was refused mid-envelope cannot be resynchronised.
                DebugLog::LogError(std::string("Process ") + e.what());
                DebugLog::Screen(std::string("Process") + e.what());
                return false;
            }
            // Whatever is left of a bad datagram is not an envelope: start again at the next one.
            proto->Transport()->DiscardPending();
            // Lands in the outer catch, which logs it and returns true, so the loop goes on.
            throw;
        }
        // A frame that does not parse throws here and is dropped by the outer catch; the whole
        // envelope has already been read, so the next read starts at a new one.
        std::shared_ptr<RpcBody> body = RpcBody::FromBuffer(frame);
        const std::uint8_t type = body->head.type;
        if (DebugLog::RemoteWanted()) DebugLog::Remote("Process--------" + std::to_string(type), 1);
        if (type < 1 || type > 5) {
            DebugLog::Screen("Unknow message type");
            DebugLog::LogError("Unknow message type");
            return true;
        }
        if (type == 2 || type == 3) {
            if (DebugLog::Wants(LogLevel::Info) || DebugLog::ScreenWanted()) {
                const std::string line = " Has read a message. seq " + std::to_string(body->head.seqid);
                DebugLog::Log(line);
                DebugLog::Screen(line);
            }
            // The lookup also removes the call from the table, so a second reply with the same
            // seqid ends in the else branch.
            auto trans = conn.GetClientTransaction(body->head.seqid);
            if (trans) {
                trans->RecResponse(body);
            } else {
                const std::string seq = std::to_string(body->head.seqid);
                DebugLog::LogError("Can't find the transaction with seqid " + seq);
                DebugLog::Screen("Can't find the transaction with seqid " + seq);
            }
            return true;
        }
        if (type == 5) return true;

        std::shared_ptr<ServiceDispatcher> dispatcher = conn.Dispatcher();
        // Only types 1 and 4 get here. Without a dispatcher the service stays empty and the
        // request is logged and dropped.
        std::optional<Service> service;
        if (dispatcher) service = dispatcher->GetService(body->head.serviceMethodName);
        std::string found = "null";
        if (service) {
            const RpcServiceInfo* info = service->obj->ServiceInfo();
            found = (info ? info->typeName : std::string("?")) + "." + service->method->name;
        }
        DebugLog::Log("--------" + found);
        DebugLog::Screen("--------" + found);
        if (!service) {
            const std::string key = std::to_string(body->head.serviceMethodName);
            DebugLog::LogError("can not find service for num " + key);
            DebugLog::Screen("can not find service for num " + key);
            return true;
        }
        conn.CreateServerTransaction(service->method, service->obj)->RecRequest(body);
        return true;
    } catch (const std::exception& e) {
        if (!conn.Proto()) return false;
        DebugLog::LogError(std::string("Process ") + e.what());
        DebugLog::Screen(std::string("Process") + e.what());
        return true;
    }
}
