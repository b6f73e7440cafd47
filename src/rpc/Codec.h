/*
 * Encodes records into the binary protocol's bytes and decodes them again, by typed code where a
 * record has it and by generic code where it does not. RpcRecordFields::Register puts function
 * pointers into a record's RecordInfo, and WriteStructAs and ReadStructAs follow the ones that are
 * set. The typed code is built from FieldCodec specialisations that nest: a list's codec calls its
 * element's, and a record's calls back into Codec or RpcRecordFields. Writing has two forms,
 * streaming calls on the protocol and a flat form that sizes first and then stores raw bytes, so a
 * layout change must reach both. Registration has to finish before a record is encoded or decoded.
 */
#pragma once
// Struct and value encoding of bodies, shared by requests and replies. Record fields are written
// and read through typed code generated from their registration tables (RpcField), so a record
// is encoded without building intermediate values.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "rpc/RpcTypes.h"
#include "rpc/TBinaryProtocol.h"
#include "rpc/TypeAdapter.h"

// Encode and Decode are left to derived classes. The static members work on the protocol handed to
// them and keep nothing in a Codec object, so the field codecs below can call them without an
// instance.
class Codec {
  public:
    virtual ~Codec() = default;
    virtual void Encode() = 0;
    virtual void Decode(const std::vector<const RpcType*>& type) = 0;

    static const std::vector<FieldInfo>& GetFieldIdMapping(const RpcSerializable& object);
    static void WriteStruct(TBinaryProtocol& protocol, const RpcSerializable* object) {
        // NullStruct does not return, which is what makes the dereference on the next line valid.
        if (object == nullptr) NullStruct();
        WriteStructAs(protocol, object->Info(), *object);
    }
    // WriteStruct for an object whose registration table the caller already holds.
    static void WriteStructAs(TBinaryProtocol& protocol, const RecordInfo& info,
                              const RpcSerializable& object) {
        // The flat form is tested first because a flat record has writeAll set as well; with the
        // tests swapped it would never be chosen. With both pointers null, the generic writer
        // takes over.
        if (info.encodeAll != nullptr) return WriteStructFlat(protocol, info, object);
        if (info.writeAll == nullptr) return WriteStructGeneric(protocol, info, object);
        protocol.WriteStructBegin();
        info.writeAll(protocol, info, object);
        // The stop marker ends the field list: the reading loop in ReadFields leaves only when it
        // meets field code 0.
        protocol.WriteFieldStop();
        protocol.WriteStructEnd();
    }
    static void WriteStructGeneric(TBinaryProtocol& protocol, const RecordInfo& info,
                                   const RpcSerializable& object);
    // The struct sized first, then written in one piece (its fields and the stop byte).
    static void WriteStructFlat(TBinaryProtocol& protocol, const RecordInfo& info,
                                const RpcSerializable& object) {
        // sizeAll counts the fields alone, so one byte is added for the stop. A record with a
        // single int32 field gives 7 + 1 = 8.
        const std::size_t n = info.sizeAll(info, object) + 1;
        // encodeAll returns the position just past the last field, and the stop byte goes there.
        // Sizing and encoding must therefore agree to the byte, and the object must not change
        // between the two, or the stores would run past the n bytes reserved.
        if (std::uint8_t* at = protocol.ReserveRaw(n)) {
            *info.encodeAll(at, info, object) = 0;
            protocol.CommitRaw(n);
            return;
        }
        // Taken when ReserveRaw gives no memory. The size travels along, so the object need not be
        // measured again.
        WriteStructFlatSlow(protocol, info, object, n);
    }
    static void WriteStructFlatSlow(TBinaryProtocol& protocol, const RecordInfo& info,
                                    const RpcSerializable& object, std::size_t n);
    [[noreturn]] static void NullStruct();
    static void ReadStruct(TBinaryProtocol& protocol, RpcSerializable& object) {
        ReadStructAs(protocol, object.Info(), object);
    }
    // ReadStruct for an object whose registration table the caller already holds.
    static void ReadStructAs(TBinaryProtocol& protocol, const RecordInfo& info, RpcSerializable& object) {
        // readAll is the typed loop set by Register; a table without it is read field by field
        // through the generic reader.
        if (info.readAll != nullptr)
            info.readAll(protocol, info, object);
        else
            ReadStructGeneric(protocol, info, object);
    }
    static void ReadStructGeneric(TBinaryProtocol& protocol, const RecordInfo& info, RpcSerializable& object);
    // ReadFields ends here for an id of 1 or more that matches no registered field. Since it does
    // not return, such a field is not skipped.
    [[noreturn]] static void UndeclaredField(const RecordInfo& info, std::int16_t id);
    static void WritePrimitive(TBinaryProtocol& protocol, const RpcValue& value, TType code, std::int16_t id);
    static void WritePrimitiveNoTag(TBinaryProtocol& protocol, const RpcValue& value, TType code);
    static RpcValue ReadPrimitive(TBinaryProtocol& protocol, std::uint8_t code, const RpcType* type);
    static TType FromByteToEnum(std::uint8_t code);

    // For a property's wire code that its C++ type cannot take: reads or skips as ReadPrimitive
    // would, then fails unless the value was absent.
    [[noreturn]] static void FieldTypeMismatch(TBinaryProtocol& protocol, std::uint8_t code);
    // Unlike FieldTypeMismatch this may return. A field codec that calls it then leaves its output
    // as it was, so the member keeps its earlier or default value.
    static void SkipOrFail(TBinaryProtocol& protocol, std::uint8_t code);
};

// Copies n bytes; short runs (names, photo addresses, room ids) with fixed-size moves instead of a
// call into the library, which costs more than the copy itself at these lengths.
inline void CopyBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    // Each tier up to 64 bytes uses two moves of one fixed size, one from the start and one ending
    // at the last byte. For n = 11 they cover bytes 0-7 and 3-10; bytes 3-7 are stored twice with
    // the same values. This works as long as n is at least one move and at most two. Source and
    // destination must not overlap.
    if (n <= 16) {
        if (n >= 8) {
            std::memcpy(d, s, 8);
            std::memcpy(d + n - 8, s + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(d, s, 4);
            std::memcpy(d + n - 4, s + n - 4, 4);
        } else {
            // Covers 0 to 3 bytes. For an empty run neither pointer is read.
            for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
        }
    } else if (n <= 32) {
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n <= 64) {
        std::memcpy(d, s, 32);
        std::memcpy(d + n - 32, s + n - 32, 32);
    } else {
        std::memcpy(d, s, n);
    }
}

// ---- typed field codecs -----------------------------------------------------------------------

template <class T>
struct FieldCodec;

// Fixed-size fields (numbers and booleans) publish kFixedSize; other field types have none.
template <class F, class = void>
struct FixedFieldSize : std::integral_constant<std::size_t, 0> {};
// Chosen when FieldCodec<F> has a kFixedSize, otherwise the primary template's 0 applies. Zero
// thus means that the encoded length depends on the value, and the code below tests for it with >
// 0.
template <class F>
struct FixedFieldSize<F, std::void_t<decltype(FieldCodec<F>::kFixedSize)>>
    : std::integral_constant<std::size_t, FieldCodec<F>::kFixedSize> {};

// Codec for one number type. T has to match Code in width and kind, because nothing here checks
// it: the branches are picked by Code alone, and a code not named in them is handled as a double.
template <class T, TType Code>
struct NumberFieldCodec {
    static constexpr TType kCode = Code;
    // Value only, without type code or id. This is the form of a list element, whose type is given
    // once in the list header.
    static void WriteNoTag(TBinaryProtocol& p, const T& v) {
        if constexpr (Code == TType::Bool)
            p.WriteBool(v);
        else if constexpr (Code == TType::Byte)
            p.WriteByte(v);
        else if constexpr (Code == TType::I16)
            p.WriteI16(v);
        else if constexpr (Code == TType::I32)
            p.WriteI32(v);
        else if constexpr (Code == TType::I64)
            p.WriteI64(v);
        else
            p.WriteDouble(v);
    }
    static void ReadNoTag(TBinaryProtocol& p, T& out) {
        if constexpr (Code == TType::Bool)
            out = p.ReadBool();
        else if constexpr (Code == TType::Byte)
            out = p.ReadByte();
        else if constexpr (Code == TType::I16)
            out = p.ReadI16();
        else if constexpr (Code == TType::I32)
            out = p.ReadI32();
        else if constexpr (Code == TType::I64)
            out = p.ReadI64();
        else
            out = p.ReadDouble();
    }
    // Bytes of one field: header and value.
    static constexpr std::size_t kFixedSize = 3 + (Code == TType::Bool || Code == TType::Byte ? 1
                                                   : Code == TType::I16                       ? 2
                                                   : Code == TType::I32                       ? 4
                                                                                              : 8);
    // Writes exactly kFixedSize bytes: the type code, a two-byte id, then the value, with the high
    // byte first. An int32 of 258 under id 2 becomes the code, 00 02, 00 00 01 02, seven bytes in
    // total.
    static void Encode(std::uint8_t* b, const T& v, std::int16_t id) {
        b[0] = static_cast<std::uint8_t>(Code);
        // The swap gives network order on a little-endian host: id 300 (0x012C) is sent as 01 2C.
        // On a big-endian host it would reverse the bytes wrongly.
        const std::uint16_t idBE = __builtin_bswap16(static_cast<std::uint16_t>(id));
        // b + 1 need not be aligned for a 16-bit store, so the bytes are copied instead of
        // assigned through a cast pointer. The values below follow the same rule.
        std::memcpy(b + 1, &idBE, 2);
        if constexpr (Code == TType::Bool) {
            b[3] = v ? 1 : 0;
        } else if constexpr (Code == TType::Byte) {
            b[3] = v;
        } else if constexpr (Code == TType::I16) {
            const std::uint16_t x = __builtin_bswap16(static_cast<std::uint16_t>(v));
            std::memcpy(b + 3, &x, 2);
        } else if constexpr (Code == TType::I32) {
            const std::uint32_t x = __builtin_bswap32(static_cast<std::uint32_t>(v));
            std::memcpy(b + 3, &x, 4);
        } else {
            // Both eight-byte types share one path. A double contributes its bit pattern, not a
            // converted number, so fractions, infinities and NaN keep their bits.
            std::uint64_t bits;
            if constexpr (Code == TType::I64)
                bits = static_cast<std::uint64_t>(v);
            else
                bits = std::bit_cast<std::uint64_t>(v);
            const std::uint64_t x = __builtin_bswap64(bits);
            std::memcpy(b + 3, &x, 8);
        }
    }
    static void Write(TBinaryProtocol& p, const T& v, std::int16_t id) {
        std::uint8_t b[kFixedSize];  // header and value in one append
        Encode(b, v, id);
        p.WriteRaw(b, kFixedSize);
    }
    // Flat layout (see RecordInfo::encodeAll): with its field header, and as a list element.
    static constexpr bool kFlat = true;
    static std::size_t Size(const T&) { return kFixedSize; }
    // Put returns the position after what it wrote, and so do the Put functions of the other
    // codecs; callers chain them to pack fields without gaps.
    static std::uint8_t* Put(std::uint8_t* b, const T& v, std::int16_t id) {
        Encode(b, v, id);
        return b + kFixedSize;
    }
    // The 3 taken off is the field header, one byte of type code and two of id.
    static std::size_t SizeNoTag(const T&) { return kFixedSize - 3; }
    // Encode can only produce a field with its header, so it runs into a scratch buffer and the
    // part after the header is copied out. The id passed is discarded with that header, hence 0.
    static std::uint8_t* PutNoTag(std::uint8_t* b, const T& v) {
        std::uint8_t t[kFixedSize];
        Encode(t, v, 0);
        std::memcpy(b, t + 3, kFixedSize - 3);
        return b + kFixedSize - 3;
    }
    // The type code from the wire is compared before any value byte is consumed, since reading
    // with the wrong width would shift everything that follows.
    static void Read(TBinaryProtocol& p, T& out, std::uint8_t code) {
        if (code == static_cast<std::uint8_t>(Code))
            ReadNoTag(p, out);
        else
            Codec::SkipOrFail(p, code);
    }
};

// The primary FieldCodec is declared but not defined, so a record member whose type has no
// specialisation here fails to compile instead of being encoded in some default way.
template <>
struct FieldCodec<bool> : NumberFieldCodec<bool, TType::Bool> {};
template <>
struct FieldCodec<std::uint8_t> : NumberFieldCodec<std::uint8_t, TType::Byte> {};
template <>
struct FieldCodec<std::int16_t> : NumberFieldCodec<std::int16_t, TType::I16> {};
template <>
struct FieldCodec<std::int32_t> : NumberFieldCodec<std::int32_t, TType::I32> {};
template <>
struct FieldCodec<std::int64_t> : NumberFieldCodec<std::int64_t, TType::I64> {};
template <>
struct FieldCodec<double> : NumberFieldCodec<double, TType::Double> {};

// Strings are a four-byte length followed by the raw bytes. The length is needed because the
// content may hold zero bytes and has no terminator.
template <>
struct FieldCodec<std::string> {
    static constexpr TType kCode = TType::String;
    static void WriteNoTag(TBinaryProtocol& p, const std::string& v) { p.WriteString(v); }
    static void ReadNoTag(TBinaryProtocol& p, std::string& out) { p.ReadString(out); }
    static void Write(TBinaryProtocol& p, const std::string& v, std::int16_t id) {
        p.WriteStringField(id, reinterpret_cast<const std::uint8_t*>(v.data()), v.size());
    }
    static constexpr bool kFlat = true;
    // 7 is the three-byte field header plus the four-byte length: "abc" takes 10 bytes and an
    // empty string 7.
    static std::size_t Size(const std::string& v) { return 7 + v.size(); }
    static std::uint8_t* Put(std::uint8_t* b, const std::string& v, std::int16_t id) {
        b[0] = static_cast<std::uint8_t>(TType::String);
        const std::uint16_t idBE = __builtin_bswap16(static_cast<std::uint16_t>(id));
        std::memcpy(b + 1, &idBE, 2);
        // The body after the header is the same as for a list element, so one function writes
        // both.
        return PutNoTag(b + 3, v);
    }
    static std::size_t SizeNoTag(const std::string& v) { return 4 + v.size(); }
    // Must advance by exactly SizeNoTag(v), as the space was reserved from that figure.
    static std::uint8_t* PutNoTag(std::uint8_t* b, const std::string& v) {
        const std::uint32_t nBE = __builtin_bswap32(static_cast<std::uint32_t>(v.size()));
        std::memcpy(b, &nBE, 4);
        CopyBytes(b + 4, reinterpret_cast<const std::uint8_t*>(v.data()), v.size());
        return b + 4 + v.size();
    }
    [[gnu::always_inline]] static void Read(TBinaryProtocol& p, std::string& out, std::uint8_t code) {
        if (code == 11)
            p.ReadString(out);
        else
            Codec::SkipOrFail(p, code);
    }
};

// Applies to types derived from RpcSerializable. T also needs a StaticInfo() table, and to be read
// as a field it must be default-constructible and assignable.
template <class T>
requires std::is_base_of_v<RpcSerializable, T>
struct FieldCodec<T> {
    static constexpr TType kCode = TType::Struct;
    static void WriteNoTag(TBinaryProtocol& p, const T& v) { Codec::WriteStructAs(p, T::StaticInfo(), v); }
    static void ReadNoTag(TBinaryProtocol& p, T& out) {
        // Only fields present on the wire are stored, so the reset keeps values of an earlier read
        // from surviving in fields that the sender left out.
        out = T{};
        Codec::ReadStruct(p, out);
    }
    // Into a freshly made element (a list's).
    static void ReadFresh(TBinaryProtocol& p, T& out) {
        // No reset is needed, as the caller has just default-constructed the element. Where
        // RpcFieldsOf names the record's field list, its reader is called directly, so the
        // compiler can inline it instead of going through the table's pointer.
        if constexpr (requires { typename RpcFieldsOf<T>::type; })
            RpcFieldsOf<T>::type::ReadFields(p, T::StaticInfo(), out);
        else
            Codec::ReadStructAs(p, T::StaticInfo(), out);
    }
    static void Write(TBinaryProtocol& p, const T& v, std::int16_t id) {
        p.WriteFieldBegin(TType::Struct, id);
        Codec::WriteStruct(p, &v);
        p.WriteFieldEnd();
    }
    // Flat only when the record's own table says so (checked when a table is built).
    static constexpr bool kFlat = true;
    // True when the field list is known at compile time. SizeNoTag and PutNoTag both branch on it,
    // so a record is measured and written by the same field code.
    static constexpr bool kInlined = requires { typename RpcFieldsOf<T>::type; };
    // The table branch calls sizeAll unchecked, and that pointer is set only for flat records.
    // Enclosing records therefore go flat only after NestedRecordsFlat has looked at this one. The
    // added 1 is the nested struct's own stop byte.
    static std::size_t SizeNoTag(const T& v) {
        if constexpr (kInlined) {
            return RpcFieldsOf<T>::type::SizeFields(v) + 1;
        } else {
            const RecordInfo& info = T::StaticInfo();
            return info.sizeAll(info, v) + 1;
        }
    }
    static std::uint8_t* PutNoTag(std::uint8_t* b, const T& v) {
        if constexpr (kInlined) {
            b = RpcFieldsOf<T>::type::PutFields(b, v);
        } else {
            const RecordInfo& info = T::StaticInfo();
            b = info.encodeAll(b, info, v);
        }
        *b = 0;
        return b + 1;
    }
    static std::size_t Size(const T& v) { return 3 + SizeNoTag(v); }
    // Header first, then the body with its stop byte. Nested structs carry no length, so a reader
    // finds their end by that stop.
    static std::uint8_t* Put(std::uint8_t* b, const T& v, std::int16_t id) {
        b[0] = static_cast<std::uint8_t>(TType::Struct);
        const std::uint16_t idBE = __builtin_bswap16(static_cast<std::uint16_t>(id));
        std::memcpy(b + 1, &idBE, 2);
        return PutNoTag(b + 3, v);
    }
    static void Read(TBinaryProtocol& p, T& out, std::uint8_t code) {
        if (code == 12)
            ReadNoTag(p, out);
        else
            Codec::FieldTypeMismatch(p, code);
    }
};

// A list is one element code, a four-byte count and the bare elements. The element's own codec
// does the work, so strings and records nest without further code here.
template <class E>
struct FieldCodec<std::vector<E>> {
    static constexpr TType kCode = TType::List;
    static void WriteNoTag(TBinaryProtocol& p, const std::vector<E>& v) {
        // The element code is validated like any list's: an array of arrays is refused.
        p.WriteListBegin(Codec::FromByteToEnum(static_cast<std::uint8_t>(FieldCodec<E>::kCode)),
                         static_cast<std::int32_t>(v.size()));
        // Elements go out without code or id, since the list header has already given the code
        // they share.
        for (const E& e : v) FieldCodec<E>::WriteNoTag(p, e);
        p.WriteListEnd();
    }
    static void ReadNoTag(TBinaryProtocol& p, std::vector<E>& out) {
        std::uint8_t elem = 0;  // the header's element code is not consulted: the declaration decides
        std::int32_t n = p.ReadListBegin(elem);
        // The incoming list replaces the old content instead of being appended, so a field sent
        // twice ends up with the last list.
        out.clear();
        // Grow as elements arrive: a count is only a claim until the bytes are there.
        out.reserve(static_cast<std::size_t>(n < 64 ? n : 64));
        // A count of 1000 starts with room for 64 and then grows as usual. If the input ends
        // early, the failing element read stops the loop before memory for the full count is
        // taken.
        for (std::int32_t i = 0; i < n; ++i) {
            // Records take the reader without a reset, because emplace_back has just built a
            // default element.
            if constexpr (std::is_base_of_v<RpcSerializable, E>)
                FieldCodec<E>::ReadFresh(p, out.emplace_back());
            else
                FieldCodec<E>::ReadNoTag(p, out.emplace_back());
        }
        p.ReadListEnd();
    }
    static void Write(TBinaryProtocol& p, const std::vector<E>& v, std::int16_t id) {
        p.WriteFieldBegin(TType::List, id);
        WriteNoTag(p, v);
        p.WriteFieldEnd();
    }
    // An array of arrays is refused by the writer (its element code is invalid): never flat.
    static constexpr bool kFlat = FieldCodec<E>::kCode != TType::List && FieldCodec<E>::kFlat;
    // Starts from 5, the element code and the count. Fixed-size elements need no walk: three int32
    // values give 5 + 3 * (7 - 3) = 17 bytes, the 3 being the header that elements lack. Other
    // types are summed one by one.
    static std::size_t SizeNoTag(const std::vector<E>& v) {
        std::size_t n = 5;
        if constexpr (FixedFieldSize<E>::value > 0)
            n += v.size() * (FixedFieldSize<E>::value - 3);
        else
            for (const E& e : v) n += FieldCodec<E>::SizeNoTag(e);
        return n;
    }
    static std::uint8_t* PutNoTag(std::uint8_t* b, const std::vector<E>& v) {
        b[0] = static_cast<std::uint8_t>(FieldCodec<E>::kCode);
        const std::uint32_t nBE = __builtin_bswap32(static_cast<std::uint32_t>(v.size()));
        std::memcpy(b + 1, &nBE, 4);
        b += 5;
        // Each call returns where the next element starts; an empty vector leaves just the five
        // header bytes.
        for (const E& e : v) b = FieldCodec<E>::PutNoTag(b, e);
        return b;
    }
    static std::size_t Size(const std::vector<E>& v) { return 3 + SizeNoTag(v); }
    static std::uint8_t* Put(std::uint8_t* b, const std::vector<E>& v, std::int16_t id) {
        b[0] = static_cast<std::uint8_t>(TType::List);
        const std::uint16_t idBE = __builtin_bswap16(static_cast<std::uint16_t>(id));
        std::memcpy(b + 1, &idBE, 2);
        return PutNoTag(b + 3, v);
    }
    static void Read(TBinaryProtocol& p, std::vector<E>& out, std::uint8_t code) {
        if (code == 17)
            ReadNoTag(p, out);
        else
            Codec::SkipOrFail(p, code);
    }
};

// A registration-table entry for the data member M of record type C.
template <auto M>
struct RpcFieldOf;
// Splits the member pointer into record type C and member type T. The casts from RpcSerializable
// to C are unchecked, so an entry may only be used with an object that really is a C.
template <class C, class T, T C::*M>
struct RpcFieldOf<M> {
    static void Write(TBinaryProtocol& p, const RpcSerializable& o, std::int16_t id) {
        FieldCodec<T>::Write(p, static_cast<const C&>(o).*M, id);
    }
    static void Read(TBinaryProtocol& p, RpcSerializable& o, std::uint8_t code) {
        FieldCodec<T>::Read(p, static_cast<C&>(o).*M, code);
    }
    // Get and Set move the member through an RpcValue, for callers that do not know its type. Read
    // and Write skip that intermediate value.
    static RpcValue Get(const RpcSerializable& o) { return ToRpcValue(static_cast<const C&>(o).*M); }
    static void Set(RpcSerializable& o, const RpcValue& v) { static_cast<C&>(o).*M = FromRpcValue<T>(v); }
    static const RpcType* Type() { return TypeOf<T>(); }
    using ValueType = T;
    static const T& Ref(const RpcSerializable& o) { return static_cast<const C&>(o).*M; }
};

// The member is a template argument, so the entry can hold plain function pointers and needs no
// offset or captured state.
template <auto M>
FieldInfo RpcField(std::int16_t id, const char* name) {
    using F = RpcFieldOf<M>;
    return FieldInfo{id, name, F::Type(), &F::Write, &F::Read, &F::Get, &F::Set};
}

// Builds a record's registration table from its data members, in declaration order:
//   RpcRecordFields<&RpcPlayer::Id, &RpcPlayer::Name>::Register(info, {{1, "Id"}, {2, "Name"}});
template <auto... M>
struct RpcRecordFields {
    // Pairs are matched to members by position. Swapping two of them would encode each member
    // under the other's id and name.
    struct IdName {
        std::int16_t id;
        const char* name;
    };
    // The steps depend on each other: the fields must be in place before Validate and the nesting
    // check read them, and the flat pointers come last because they rest on both. A record that is
    // not flat keeps writeAll as its writer.
    static void Register(RecordInfo& info, const IdName (&idNames)[sizeof...(M)]) {
        Fill(info, idNames, std::index_sequence_for<decltype(M)...>{});
        // PutFields and ReadById take ids from this static array, not from the table. It is
        // written without a lock, so registration must be over before other threads use the
        // record.
        for (std::size_t i = 0; i < sizeof...(M); ++i) ids_[i] = idNames[i].id;
        info.writeAll = &WriteAll;
        info.readAt = &ReadAt;
        info.readAll = &ReadAll;
        info.Validate();
        // kFlat judges the member types at compile time, but a nested record's codec reports true
        // regardless, so its table is examined as well. That table must already be complete,
        // otherwise it counts as not flat.
        if (kFlat && NestedRecordsFlat(info)) {
            info.sizeAll = &SizeAll;
            info.encodeAll = &EncodeAll;
        }
    }

    // The flat layout of the fields (see RecordInfo::encodeAll), for records nesting this one.
    static std::size_t SizeFields(const RpcSerializable& o) {
        // A fold over + does not accept an empty pack, so a record needs at least one member. An
        // int32 and the string "abc" give 7 + 10 = 17; the stop byte is left to the caller.
        return (FieldCodec<typename RpcFieldOf<M>::ValueType>::Size(RpcFieldOf<M>::Ref(o)) + ...);
    }
    // The comma fold runs left to right, which keeps i in step with the members and the bytes in
    // declaration order. The caller appends the stop byte.
    static std::uint8_t* PutFields(std::uint8_t* b, const RpcSerializable& o) {
        std::size_t i = 0;
        ((b = FieldCodec<typename RpcFieldOf<M>::ValueType>::Put(b, RpcFieldOf<M>::Ref(o), ids_[i++])), ...);
        return b;
    }

  private:
    // One array exists per distinct member list, and it holds zeros until Register has run.
    static inline std::int16_t ids_[sizeof...(M)] = {};  // the fields' ids, as registered

    template <std::size_t... I>
    static void Fill(RecordInfo& info, const IdName (&idNames)[sizeof...(M)], std::index_sequence<I...>) {
        info.fields = {RpcField<M>(idNames[I].id, idNames[I].name)...};
    }
    static constexpr bool kFlat = (FieldCodec<typename RpcFieldOf<M>::ValueType>::kFlat && ...);
    // Records met inside (as fields or list elements) must be flat themselves.
    static bool NestedRecordsFlat(const RecordInfo& info) {
        // Array types are unwrapped first, so a list of records is judged by its element record.
        for (const FieldInfo& f : info.fields) {
            const RpcType* t = f.type;
            while (t->kind == RpcKind::Array) t = t->elem;
            // A record containing a list of itself is accepted: its own encodeAll is still null at
            // this moment and would otherwise rule it out.
            if (t->kind == RpcKind::Record && t->record != &info && t->record->encodeAll == nullptr)
                return false;
        }
        return true;
    }
    static std::size_t SizeAll(const RecordInfo&, const RpcSerializable& o) { return SizeFields(o); }
    static std::uint8_t* EncodeAll(std::uint8_t* b, const RecordInfo&, const RpcSerializable& o) {
        return PutFields(b, o);
    }
    // Lets WriteAll use a stack buffer whose size is known at compile time. One string, list or
    // record member turns it off.
    static constexpr bool kAllFixed = ((FixedFieldSize<typename RpcFieldOf<M>::ValueType>::value > 0) && ...);
    static constexpr std::size_t kTotalFixed =
        (FixedFieldSize<typename RpcFieldOf<M>::ValueType>::value + ...);

    static void WriteAll(TBinaryProtocol& p, const RecordInfo& info, const RpcSerializable& o) {
        const auto& fields = info.fields;
        std::size_t i = 0;
        // An int32 and a bool make 7 + 4 = 11 bytes. Each fold step encodes at off and then moves
        // off by that field's size, so the order inside the parentheses matters.
        if constexpr (kAllFixed) {
            // A record of numbers only: every field built in place, then one append.
            std::uint8_t b[kTotalFixed];
            std::size_t off = 0;
            ((FieldCodec<typename RpcFieldOf<M>::ValueType>::Encode(b + off, RpcFieldOf<M>::Ref(o),
                                                                    fields[i++].id),
              off += FixedFieldSize<typename RpcFieldOf<M>::ValueType>::value),
             ...);
            p.WriteRaw(b, kTotalFixed);
        } else {
            (RpcFieldOf<M>::Write(p, o, fields[i++].id), ...);
        }
    }
    // Compares the index with each position and stops at the match, reading into that member. An
    // index beyond the last member reads nothing and reports nothing.
    template <std::size_t... I>
    static void ReadAtImpl(TBinaryProtocol& p, RpcSerializable& o, std::size_t index, std::uint8_t code,
                           std::index_sequence<I...>) {
        ((index == I ? (RpcFieldOf<M>::Read(p, o, code), true) : false) || ...);
    }
    // Tries the ids in declaration order and stops at the first match. False means that no member
    // has this id and that nothing was consumed from the protocol.
    template <std::size_t... I>
    static bool ReadById(TBinaryProtocol& p, RpcSerializable& o, std::int16_t id, std::uint8_t code,
                         std::index_sequence<I...>) {
        return ((ids_[I] == id ? (RpcFieldOf<M>::Read(p, o, code), true) : false) || ...);
    }
    static void ReadAll(TBinaryProtocol& p, const RecordInfo& info, RpcSerializable& o) {
        ReadFields(p, info, o);
    }

  public:
    // Reads a whole struct into `o` (ReadStruct with the fields' code inlined).
    static void ReadFields(TBinaryProtocol& p, const RecordInfo& info, RpcSerializable& o) {
        // Fields may arrive in any order. A member missing from the input keeps the value it had,
        // so a caller wanting defaults must pass a fresh object, as ReadNoTag does.
        p.ReadStructBegin();
        for (;;) {
            std::int16_t id = 0;
            const std::uint8_t code = p.ReadFieldBegin(id);
            // The stop code carries no value, so the loop leaves before looking at the id.
            if (code == 0) break;
            if (id >= 1) {
                // An unknown id raises the error at once; its value is not skipped.
                if (!ReadById(p, o, id, code, std::index_sequence_for<decltype(M)...>{}))
                    Codec::UndeclaredField(info, id);
            } else {
                p.Skip(code);  // ids below 1 are not expected inside a struct
            }
            p.ReadFieldEnd();
        }
        p.ReadStructEnd();
    }
    // Selects the member by its zero-based place in the registration, not by its wire id, for a
    // caller that has already looked the field up.
    static void ReadAt(TBinaryProtocol& p, RpcSerializable& o, std::size_t index, std::uint8_t code) {
        ReadAtImpl(p, o, index, code, std::index_sequence_for<decltype(M)...>{});
    }
};
