#pragma once
// Maps declared types to wire codes and builds empty results for declared result types.
#include "rpc/RpcTypes.h"

class TypeAdapter {
  public:
    static TType GetCode(const RpcType* type);
    static bool CheckRpcType(const RpcType* type);
    // The elements of an array value as a list (fails with "cannot be converted to a lis").
    static const std::vector<RpcValue>& ConvertToList(const RpcValue& array);
    static RpcValue ConvertToArray(std::vector<RpcValue> list, const RpcType* elementType);
    // An empty result of the declared type (absent for an absent type).
    static RpcValue GetWrap(const RpcType* type);
    // The array type whose element type is `elem` (for arrays built at run time).
    static const RpcType* ArrayOf(const RpcType* elem);
};
