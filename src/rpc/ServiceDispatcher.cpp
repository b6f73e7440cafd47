/*
 * Keeps the table that maps a hashed "service.method" name to its handler. Regist empties the
 * table, builds the new one without holding the lock and moves it in whole, so a lookup never sees
 * a half-filled set.
 */
#include "rpc/ServiceDispatcher.h"

#include "rpc/StringHashCode.h"

void ServiceDispatcher::Regist(std::shared_ptr<RpcHandler> service) {
    {
        std::scoped_lock lock(lock_);
        serviceMethods.clear();
    }
    const RpcServiceInfo* info = service ? service->ServiceInfo() : nullptr;
    if (info == nullptr || info->name.empty()) return;
    std::unordered_map<std::int32_t, Service> methods;
    for (const RpcMethodInfo& m : info->methods) {
        if (m.name.empty()) continue;
        std::int32_t key = StringHashCode(info->name + "." + m.name);
        // &m points into the handler's own table, which must stay in place while registered.
        // Different names with colliding hashes are refused too.
        if (!methods.emplace(key, Service{&m, service}).second)
            throw ArgumentException("An item with the same key has already been added: " + info->name + "." +
                                    m.name);
    }
    std::scoped_lock lock(lock_);
    serviceMethods = std::move(methods);
}

std::optional<Service> ServiceDispatcher::GetService(std::int32_t key) const {
    std::scoped_lock lock(lock_);
    auto it = serviceMethods.find(key);
    if (it == serviceMethods.end()) return std::nullopt;
    return it->second;
}

int ServiceDispatcher::Count() const {
    std::scoped_lock lock(lock_);
    return static_cast<int>(serviceMethods.size());
}
