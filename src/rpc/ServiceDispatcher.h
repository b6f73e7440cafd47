#pragma once
// The services offered to the peer on a connection: method key -> handler method and object.
// Serves one handler object at a time. Registered from any thread; looked up by the reading thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "rpc/RpcTypes.h"

struct Service {
    const RpcMethodInfo* method = nullptr;
    std::shared_ptr<RpcHandler> obj;
};

class ServiceDispatcher {
  public:
    // Replaces whatever was registered. An object without a service declaration leaves the
    // dispatcher empty; two methods with the same key make it fail (and leave it empty).
    void Regist(std::shared_ptr<RpcHandler> service);
    std::optional<Service> GetService(std::int32_t key) const;
    int Count() const;

  private:
    mutable std::mutex lock_;  // guards serviceMethods
    std::unordered_map<std::int32_t, Service> serviceMethods;
};
