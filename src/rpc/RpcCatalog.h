#pragma once
// The wire methods this system knows, with their declared parameter types: the game server's
// methods and the client's "GameCallback" service. Tools use it to decode frames by method key.
#include <cstdint>
#include <string>
#include <vector>

#include "rpc/RpcTypes.h"

struct RpcCatalogEntry {
    std::string wireName;  // service + "." + method
    std::int32_t key;      // StringHashCode(wireName)
    std::vector<const RpcType*> params;
};

class RpcCatalog {
  public:
    static const std::vector<RpcCatalogEntry>& All();
    static const RpcCatalogEntry* FindByKey(std::int32_t key);
    static const RpcCatalogEntry* FindByName(const std::string& wireName);
    // The "GameCallback" methods only.
    static std::vector<const RpcCatalogEntry*> GameCallback();
};
