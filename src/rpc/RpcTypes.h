#pragma once
// Declared types and run-time values of the serialisation layer, and the registration tables by
// which record types publish their fields and handler classes their methods (no reflection).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "rpc/RpcErrors.h"
#include "rpc/TType.h"

class TBinaryProtocol;
struct RecordInfo;

// A record's field table (Codec.h). A record type may name its own in its header,
//   template <> struct RpcFieldsOf<RpcPlayer> { using type = RpcRecordFields<&RpcPlayer::Id, ...>; };
// so that records holding it encode it with its fields' code inlined.
template <auto... M>
struct RpcRecordFields;
template <class T>
struct RpcFieldsOf {};

// What a declaration can name: the types the wire maps, plus two it refuses.
enum class RpcKind : std::uint8_t {
    Void,
    Bool,
    Byte,
    I16,
    I32,
    I64,
    Double,
    String,
    Record,
    Array,
    Float,  // a primitive the wire does not carry
    Other,  // anything else (maps, objects)
};

struct RpcType {
    RpcKind kind;
    const char* name;
    const RecordInfo* record = nullptr;  // Record
    const RpcType* elem = nullptr;       // Array
};

// Base of every record type that travels as a struct.
class RpcSerializable {
  public:
    virtual ~RpcSerializable() = default;
    virtual const RecordInfo& Info() const = 0;
};

template <class T>
struct RpcTypeOf;

#define QUIZ_RPC_PRIMITIVE_TYPE(T, KIND, NAME)           \
    template <>                                          \
    struct RpcTypeOf<T> {                                \
        static const RpcType* Get() {                    \
            static const RpcType t{RpcKind::KIND, NAME}; \
            return &t;                                   \
        }                                                \
    };
QUIZ_RPC_PRIMITIVE_TYPE(void, Void, "Void")
QUIZ_RPC_PRIMITIVE_TYPE(bool, Bool, "Boolean")
QUIZ_RPC_PRIMITIVE_TYPE(std::uint8_t, Byte, "Byte")
QUIZ_RPC_PRIMITIVE_TYPE(std::int16_t, I16, "Int16")
QUIZ_RPC_PRIMITIVE_TYPE(std::int32_t, I32, "Int32")
QUIZ_RPC_PRIMITIVE_TYPE(std::int64_t, I64, "Int64")
QUIZ_RPC_PRIMITIVE_TYPE(double, Double, "Double")
QUIZ_RPC_PRIMITIVE_TYPE(std::string, String, "String")
QUIZ_RPC_PRIMITIVE_TYPE(float, Float, "Single")
#undef QUIZ_RPC_PRIMITIVE_TYPE

template <class T>
struct RpcTypeOf<std::vector<T>> {
    static const RpcType* Get() {
        static const RpcType t{RpcKind::Array, "Array", nullptr, RpcTypeOf<T>::Get()};
        return &t;
    }
};

template <class T>
requires std::is_base_of_v<RpcSerializable, T>
struct RpcTypeOf<T> {
    static const RpcType* Get() { return &T::StaticInfo().self; }
};

template <class T>
const RpcType* TypeOf() {
    return RpcTypeOf<std::remove_cvref_t<T>>::Get();
}

// ---- values ---------------------------------------------------------------------------------

struct RpcArray;
using RpcRecordPtr = std::shared_ptr<RpcSerializable>;
using RpcArrayPtr = std::shared_ptr<RpcArray>;

// One argument or result: absent, a number, a boolean, a text, a record or an array.
class RpcValue {
  public:
    using Storage = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t, std::int64_t,
                                 double, std::string, RpcRecordPtr, RpcArrayPtr>;
    RpcValue() = default;
    template <class V>
    requires std::is_constructible_v<Storage, V&&> &&
        (!std::is_same_v<std::remove_cvref_t<V>, RpcValue>)RpcValue(V&& v)
        : v_(std::forward<V>(v)) {}
    RpcValue(const char* s) : v_(std::string(s)) {}

    bool IsAbsent() const { return std::holds_alternative<std::monostate>(v_); }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(v_);
    }
    template <class T>
    const T& Get() const {
        return std::get<T>(v_);
    }
    const Storage& Raw() const { return v_; }
    // The type the value carries (the actual type, not a declaration); nullptr when absent.
    const RpcType* ActualType() const;

  private:
    Storage v_;
};

struct RpcArray {
    const RpcType* type;  // the array type; type->elem is the element type
    std::vector<RpcValue> items;
};

// ---- record registration ----------------------------------------------------------------------

struct FieldInfo {
    std::int16_t id;
    const char* name;
    const RpcType* type;
    // Writes the field (header and value).
    void (*write)(TBinaryProtocol&, const RpcSerializable&, std::int16_t id);
    // Reads a value of wire code `code` into the property.
    void (*read)(TBinaryProtocol&, RpcSerializable&, std::uint8_t code);
    RpcValue (*get)(const RpcSerializable&);
    void (*set)(RpcSerializable&, const RpcValue&);
};

struct RecordInfo {
    RecordInfo(const char* typeName, RpcRecordPtr (*factory)())
        : name(typeName), create(factory), self{RpcKind::Record, typeName, this} {}
    RecordInfo(const RecordInfo&) = delete;
    RecordInfo& operator=(const RecordInfo&) = delete;

    const char* name;
    std::vector<FieldInfo> fields;  // declaration order = write order
    RpcRecordPtr (*create)();
    RpcType self;  // the record type as a declaration
    // Set by RpcRecordFields: every field written, and one field (by its index in `fields`) read,
    // with the fields' code inlined instead of called through each entry.
    void (*writeAll)(TBinaryProtocol&, const RecordInfo&, const RpcSerializable&) = nullptr;
    void (*readAt)(TBinaryProtocol&, RpcSerializable&, std::size_t index, std::uint8_t code) = nullptr;
    // Reads a whole struct (Codec::ReadStruct) with the fields' code inlined.
    void (*readAll)(TBinaryProtocol&, const RecordInfo&, RpcSerializable&) = nullptr;
    // Set by RpcRecordFields when every field, nested records included, can be laid out in one
    // piece of memory: the bytes of all fields (without the stop byte), and writing them at `at`
    // (returns the end). Encoding then sizes the struct once and appends it in one go.
    std::size_t (*sizeAll)(const RecordInfo&, const RpcSerializable&) = nullptr;
    std::uint8_t* (*encodeAll)(std::uint8_t* at, const RecordInfo&, const RpcSerializable&) = nullptr;

    // Fails when two fields share an id or an id is not above 0.
    void Validate() const;
    const FieldInfo* Find(std::int16_t id) const {
        for (const FieldInfo& f : fields)
            if (f.id == id) return &f;
        return nullptr;
    }
};

// ---- value conversions ------------------------------------------------------------------------

template <class T>
struct RpcValueConv;

template <class T>
RpcValue ToRpcValue(const T& v) {
    return RpcValueConv<std::remove_cvref_t<T>>::To(v);
}
template <class T>
T FromRpcValue(const RpcValue& v) {
    return RpcValueConv<std::remove_cvref_t<T>>::From(v);
}

[[noreturn]] void ThrowArgumentType(const RpcValue& v, const RpcType* want);

template <class T>
requires(std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) struct RpcValueConv<T> {
    static RpcValue To(const T& v) { return RpcValue(v); }
    static T From(const RpcValue& v) {
        if (!v.Is<T>()) ThrowArgumentType(v, TypeOf<T>());
        return v.Get<T>();
    }
};

template <class T>
requires std::is_base_of_v<RpcSerializable, T>
struct RpcValueConv<T> {
    static RpcValue To(const T& v) { return RpcValue(RpcRecordPtr(std::make_shared<T>(v))); }
    static T From(const RpcValue& v) {
        if (v.Is<RpcRecordPtr>()) {
            if (auto* t = dynamic_cast<const T*>(v.Get<RpcRecordPtr>().get())) return *t;
        }
        ThrowArgumentType(v, TypeOf<T>());
    }
};

template <class T>
struct RpcValueConv<std::vector<T>> {
    static RpcValue To(const std::vector<T>& v) {
        auto a = std::make_shared<RpcArray>();
        a->type = TypeOf<std::vector<T>>();
        a->items.reserve(v.size());
        for (const T& e : v) a->items.push_back(ToRpcValue(e));
        return RpcValue(a);
    }
    static std::vector<T> From(const RpcValue& v) {
        if (!v.Is<RpcArrayPtr>() || !v.Get<RpcArrayPtr>()) ThrowArgumentType(v, TypeOf<std::vector<T>>());
        std::vector<T> out;
        out.reserve(v.Get<RpcArrayPtr>()->items.size());
        for (const RpcValue& e : v.Get<RpcArrayPtr>()->items) out.push_back(FromRpcValue<T>(e));
        return out;
    }
};

// ---- handler registration ---------------------------------------------------------------------

class RpcHandler;

struct RpcMethodInfo {
    std::string name;                    // the wire method name (without the service part)
    std::vector<const RpcType*> params;  // declared parameter types, in order
    const RpcType* result = nullptr;     // declared result type
    std::function<RpcValue(RpcHandler&, std::vector<RpcValue>&)> invoke;
};

struct RpcServiceInfo {
    std::string name;      // the service name, e.g. "GameCallback"
    std::string typeName;  // the handler class's own name, for logs
    std::vector<RpcMethodInfo> methods;
};

// Base of an object that serves calls from the peer. A class declares its service by returning
// its table from ServiceInfo(); one that returns nullptr declares none and cannot be registered.
class RpcHandler {
  public:
    virtual ~RpcHandler() = default;
    virtual const RpcServiceInfo* ServiceInfo() const { return nullptr; }
};

namespace rpc_detail {
template <class C, class R, class... A, std::size_t... I>
RpcValue CallWith(C& self, R (C::*fn)(A...), std::vector<RpcValue>& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        (self.*fn)(FromRpcValue<std::remove_cvref_t<A>>(args[I])...);
        return RpcValue();
    } else {
        return ToRpcValue((self.*fn)(FromRpcValue<std::remove_cvref_t<A>>(args[I])...));
    }
}
}  // namespace rpc_detail

// One entry of a handler's table: the wire name and the member function it calls.
template <class C, class R, class... A>
RpcMethodInfo RpcMethod(std::string name, R (C::*fn)(A...)) {
    RpcMethodInfo m;
    m.name = std::move(name);
    m.params = {TypeOf<A>()...};
    m.result = TypeOf<R>();
    m.invoke = [fn](RpcHandler& h, std::vector<RpcValue>& args) -> RpcValue {
        if (args.size() != sizeof...(A)) throw ArgumentException("Parameter count mismatch.");
        auto* self = dynamic_cast<C*>(&h);
        if (self == nullptr) throw ArgumentException("Object does not match target type.");
        return rpc_detail::CallWith(*self, fn, args, std::index_sequence_for<A...>{});
    };
    return m;
}
