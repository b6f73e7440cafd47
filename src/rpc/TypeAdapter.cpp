/*
 * Translates between declared RPC types and the values and codes that represent them. GetCode
 * gives the wire code and GetWrap an empty value to be filled, each by a switch on the type's
 * kind, while the list helpers move between plain vectors and typed arrays. The one shared state
 * is the cache of array types in ArrayOf, which has its own lock.
 */
#include "rpc/TypeAdapter.h"

#include <map>
#include <mutex>

TType TypeAdapter::GetCode(const RpcType* type) {
    if (type == nullptr) throw NotSupportedException("Not supported type");
    switch (type->kind) {
        case RpcKind::I32:
            return TType::I32;
        case RpcKind::Bool:
            return TType::Bool;
        case RpcKind::Byte:
            return TType::Byte;
        case RpcKind::I16:
            return TType::I16;
        case RpcKind::I64:
            return TType::I64;
        case RpcKind::Double:
            return TType::Double;
        // Float is a known kind without a wire code, so it is refused here even though
        // CheckRpcType accepts it.
        case RpcKind::Float:
            throw NotSupportedException("Dose not support");
        case RpcKind::Array:
            return TType::List;
        case RpcKind::String:
            return TType::String;
        case RpcKind::Void:
            return TType::Void;
        case RpcKind::Record:
            return TType::Struct;
        case RpcKind::Other:
            break;
    }
    throw NotSupportedException(std::string("Not supported type ") + type->name);
}

// Rules out just null and Other. A true result does not promise that GetCode or GetWrap will
// succeed: Float passes here and throws in both.
bool TypeAdapter::CheckRpcType(const RpcType* type) {
    return type != nullptr && type->kind != RpcKind::Other;
}

// The result refers to the items inside the shared array, not to a copy, so it is valid only while
// that array lives and its items are not replaced.
const std::vector<RpcValue>& TypeAdapter::ConvertToList(const RpcValue& array) {
    if (!array.Is<RpcArrayPtr>() || !array.Get<RpcArrayPtr>())
        throw ArgumentException("cannot be converted to a lis");
    return array.Get<RpcArrayPtr>()->items;
}

RpcValue TypeAdapter::ConvertToArray(std::vector<RpcValue> list, const RpcType* elementType) {
    auto a = std::make_shared<RpcArray>();
    a->type = ArrayOf(elementType);
    a->items = std::move(list);
    return RpcValue(a);
}

const RpcType* TypeAdapter::ArrayOf(const RpcType* elem) {
    static std::mutex lock;  // guards types
    static auto* types = new std::map<const RpcType*, std::unique_ptr<RpcType>>();
    std::scoped_lock guard(lock);
    // Types are cached by the address of elem, so repeated calls with the same pointer return the
    // same array type. Each is held by its own unique_ptr in a map that is never destroyed, so
    // returned pointers stay valid as the map grows.
    auto& slot = (*types)[elem];
    if (!slot) slot = std::make_unique<RpcType>(RpcType{RpcKind::Array, "Array", nullptr, elem});
    return slot.get();
}

RpcValue TypeAdapter::GetWrap(const RpcType* type) {
    if (type == nullptr) return RpcValue();
    switch (type->kind) {
        case RpcKind::I32:
            // The explicit types matter in these cases: a bare 0 would be an int whatever width
            // was declared.
            return RpcValue(std::int32_t{0});
        case RpcKind::Bool:
            return RpcValue(false);
        case RpcKind::Byte:
            return RpcValue(std::uint8_t{0});
        case RpcKind::I16:
            return RpcValue(std::int16_t{0});
        case RpcKind::I64:
            return RpcValue(std::int64_t{0});
        case RpcKind::Double:
            return RpcValue(0.0);
        case RpcKind::Float:
            throw NotFoundWrapObjectException(std::string("Unable to find ") + type->name + " wrap type");
        case RpcKind::String:
            return RpcValue(std::string());
        case RpcKind::Record:
            return RpcValue(type->record->create());
        case RpcKind::Array:
            // An array needs a usable element type; with a null or Other element it falls through
            // to the throw below. The empty array keeps the declared type pointer itself.
            if (CheckRpcType(type->elem)) {
                auto a = std::make_shared<RpcArray>();
                a->type = type;
                return RpcValue(a);
            }
            break;
        case RpcKind::Void:
        case RpcKind::Other:
            break;
    }
    throw NotSupportedException(std::string("Not supported type ") + type->name);
}
