/*
 * Turns records and dynamically typed values into protocol fields and back. A record's RecordInfo
 * lists its fields, and the generic struct paths loop over that list, calling each field's own
 * write or read function. Single values go through WritePrimitive, which adds the field header,
 * and WritePrimitiveNoTag, which writes the bare value and recurses for lists. On reading,
 * ReadPrimitive, ReadList and ReadElement call one another in the same way, led by the declared
 * type. Unsupported or mismatched data ends in an exception, not a guess.
 */
#include "rpc/Codec.h"

#include <set>

// Ids must be positive because ReadStructGeneric skips anything below 1, so such a field could be
// written but never read back. They must be unique because an id is all that picks the field on
// reading.
void RecordInfo::Validate() const {
    std::set<std::int16_t> seen;
    for (const FieldInfo& f : fields) {
        if (f.id <= 0) throw ArgumentException(std::string("Field id must be above 0 in ") + name);
        if (!seen.insert(f.id).second)
            throw ArgumentException(std::string("Duplicate field id ") + std::to_string(f.id) + " in " +
                                    name);
    }
}

// An absent value and a null record or array all have no actual type and are reported as "null".
// `want` must not be null.
void ThrowArgumentType(const RpcValue& v, const RpcType* want) {
    const RpcType* got = v.ActualType();
    throw ArgumentException(std::string("Object of type '") + (got ? got->name : "null") +
                            "' cannot be converted to type '" + want->name + "'.");
}

const RpcType* RpcValue::ActualType() const {
    struct Visitor {
        const RpcType* operator()(std::monostate) const { return nullptr; }
        const RpcType* operator()(bool) const { return TypeOf<bool>(); }
        const RpcType* operator()(std::uint8_t) const { return TypeOf<std::uint8_t>(); }
        const RpcType* operator()(std::int16_t) const { return TypeOf<std::int16_t>(); }
        const RpcType* operator()(std::int32_t) const { return TypeOf<std::int32_t>(); }
        const RpcType* operator()(std::int64_t) const { return TypeOf<std::int64_t>(); }
        const RpcType* operator()(double) const { return TypeOf<double>(); }
        const RpcType* operator()(const std::string&) const { return TypeOf<std::string>(); }
        // Asks the object itself, so the answer is the type of the record held, not of the field
        // or list that holds it.
        const RpcType* operator()(const RpcRecordPtr& r) const { return r ? &r->Info().self : nullptr; }
        const RpcType* operator()(const RpcArrayPtr& a) const { return a ? a->type : nullptr; }
    };
    return std::visit(Visitor{}, Raw());
}

const std::vector<FieldInfo>& Codec::GetFieldIdMapping(const RpcSerializable& object) {
    return object.Info().fields;
}

void Codec::NullStruct() {
    throw ArgumentException("The serialized object cannot be null and must implement RpcSerializable");
}

// `n` must be the exact encoded size including the stop byte. encodeAll returns the position after
// its last byte and the 0 that ends the struct goes there, so 10 bytes of fields need n = 11.
void Codec::WriteStructFlatSlow(TBinaryProtocol& protocol, const RecordInfo& info,
                                const RpcSerializable& object, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    *info.encodeAll(bytes.data(), info, object) = 0;
    protocol.WriteRaw(bytes.data(), n);
}

void Codec::WriteStructGeneric(TBinaryProtocol& protocol, const RecordInfo& info,
                               const RpcSerializable& object) {
    // Checked before anything is written, so a record without fields leaves no partial struct in
    // the protocol.
    if (info.fields.empty()) throw WriteStructException("Not found RpcField");
    protocol.WriteStructBegin();
    for (const FieldInfo& f : info.fields) f.write(protocol, object, f.id);
    protocol.WriteFieldStop();
    protocol.WriteStructEnd();
}

void Codec::UndeclaredField(const RecordInfo& info, std::int16_t id) {
    throw TProtocolException("Field id " + std::to_string(id) + " is not declared by " + info.name);
}

// Reads fields in whatever order they arrive until the stop code 0. Fields that do not arrive are
// not touched, so the object keeps the values it came with.
void Codec::ReadStructGeneric(TBinaryProtocol& protocol, const RecordInfo& info, RpcSerializable& object) {
    protocol.ReadStructBegin();
    for (;;) {
        std::int16_t id = 0;
        std::uint8_t code = protocol.ReadFieldBegin(id);
        if (code == 0) break;
        if (id >= 1) {
            // Ids usually run 1..n in declaration order: try that slot before searching.
            const std::size_t slot = static_cast<std::size_t>(id - 1);
            // Id 3 tries slot 2 first. With declared ids 1, 2 and 5, id 5 points to slot 4, which
            // is past the end, so Find does the search.
            const FieldInfo* f =
                slot < info.fields.size() && info.fields[slot].id == id ? &info.fields[slot] : info.Find(id);
            // An undeclared id is an error here, unlike an id below 1, so both ends must agree on
            // a record's fields.
            if (f == nullptr)
                throw TProtocolException("Field id " + std::to_string(id) + " is not declared by " +
                                         info.name);
            f->read(protocol, object, code);
        } else {
            // Ids below 1 are not expected inside a struct; their values are skipped.
            protocol.Skip(code);
        }
        protocol.ReadFieldEnd();
    }
    protocol.ReadStructEnd();
}

// Checks a raw code before it is used as a TType. Code 15 is mapped by name, while the other
// accepted codes are cast as they are; gaps such as 5, 7 and 9 throw.
TType Codec::FromByteToEnum(std::uint8_t code) {
    switch (code) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            return static_cast<TType>(code);
        case 15:
            return TType::List;
        default:
            throw TProtocolException("Type is invalid");
    }
}

// Writes the value with no field header, as list elements need. `code` chooses the protocol call,
// and the value must already hold the matching type.
void Codec::WritePrimitiveNoTag(TBinaryProtocol& p, const RpcValue& value, TType code) {
    // The argument only carries a type; its value is unused. A mismatch throws here, before the
    // protocol call, and no conversion is tried.
    auto need = [&](auto tag) -> decltype(auto) {
        using V = decltype(tag);
        if (!value.Is<V>()) ThrowArgumentType(value, TypeOf<V>());
        return value.Get<V>();
    };
    switch (code) {
        case TType::Void:
            return;
        case TType::Bool:
            p.WriteBool(need(bool{}));
            return;
        case TType::Byte:
            p.WriteByte(need(std::uint8_t{}));
            return;
        case TType::I16:
            p.WriteI16(need(std::int16_t{}));
            return;
        case TType::I32:
            p.WriteI32(need(std::int32_t{}));
            return;
        case TType::I64:
            p.WriteI64(need(std::int64_t{}));
            return;
        case TType::Double:
            p.WriteDouble(need(double{}));
            return;
        case TType::String:
            if (value.IsAbsent()) throw ArgumentException("Value cannot be null.");
            p.WriteString(need(std::string{}));
            return;
        case TType::Struct:
            if (!value.Is<RpcRecordPtr>()) ThrowArgumentType(value, TypeOf<void>());
            WriteStruct(p, value.Get<RpcRecordPtr>().get());
            return;
        case TType::List: {
            // The next line dereferences the array pointer, so it relies on this call to throw for
            // a value that is not a list.
            const std::vector<RpcValue>& items = TypeAdapter::ConvertToList(value);
            // Taken from the array's type, not from its items, so an empty list still has an
            // element code for its header.
            const RpcType* elemType = value.Get<RpcArrayPtr>()->type->elem;
            TType elemCode = TypeAdapter::GetCode(elemType);
            p.WriteListBegin(FromByteToEnum(static_cast<std::uint8_t>(elemCode)),
                             static_cast<std::int32_t>(items.size()));
            for (const RpcValue& e : items) {
                if (elemCode == TType::Struct) {
                    // Tested here so that the error names the list's element type; the Struct case
                    // above has no record type to name.
                    if (!e.Is<RpcRecordPtr>()) ThrowArgumentType(e, elemType);
                    WriteStruct(p, e.Get<RpcRecordPtr>().get());
                } else {
                    WritePrimitiveNoTag(p, e, elemCode);
                }
            }
            p.WriteListEnd();
            return;
        }
        case TType::Map:
        case TType::Set:
            throw NotSupportedException("Does not support");
        default:
            throw NotSupportedException("An unsupported data type");
    }
}

// Writes a complete field: header, value, end. Void writes nothing at all, not even the end.
// Absent numbers and booleans are refused before WriteFieldBegin, so that failure leaves no header
// without a value.
void Codec::WritePrimitive(TBinaryProtocol& p, const RpcValue& value, TType code, std::int16_t id) {
    switch (code) {
        case TType::Void:
            return;
        case TType::Bool:
        case TType::Byte:
        case TType::Double:
        case TType::I16:
        case TType::I32:
        case TType::I64:
            if (value.IsAbsent()) throw ArgumentException("Value cannot be null.");
            p.WriteFieldBegin(code, id);
            WritePrimitiveNoTag(p, value, code);
            break;
        case TType::String:
            p.WriteFieldBegin(code, id);
            // An absent string field goes out as an empty one, so the receiver cannot tell the two
            // apart. Inside a list, an absent string throws instead.
            if (value.IsAbsent())
                p.WriteString(std::string());
            else
                WritePrimitiveNoTag(p, value, code);
            break;
        case TType::List: {
            // Validate the elements before the header goes out.
            TypeAdapter::ConvertToList(value);
            TType elemCode = TypeAdapter::GetCode(value.Get<RpcArrayPtr>()->type->elem);
            // Called only for its exception: a bad element code must surface before the field
            // header is written.
            FromByteToEnum(static_cast<std::uint8_t>(elemCode));
            p.WriteFieldBegin(code, id);
            WritePrimitiveNoTag(p, value, code);
            break;
        }
        case TType::Map:
        case TType::Set:
            throw NotSupportedException("Does not support");
        default:
            throw NotSupportedException("An unsupported data type");
    }
    p.WriteFieldEnd();
}

namespace {

// Declared ahead because ReadElement and ReadList call each other for nested lists.
RpcValue ReadList(TBinaryProtocol& p, const RpcType* declared);

RpcValue ReadElement(TBinaryProtocol& p, TType code, const RpcType* elemType) {
    switch (code) {
        case TType::List:
            return ReadList(p, elemType);
        case TType::Struct: {
            // The declared element type supplies the factory, so elemType must describe a record
            // whenever the code is Struct.
            RpcRecordPtr rec = elemType->record->create();
            Codec::ReadStruct(p, *rec);
            return RpcValue(rec);
        }
        default:
            return Codec::ReadPrimitive(p, static_cast<std::uint8_t>(code), elemType);
    }
}

RpcValue ReadList(TBinaryProtocol& p, const RpcType* declared) {
    if (declared == nullptr || declared->kind != RpcKind::Array)
        throw TProtocolException("Type is invalid");  // a list where the declaration has none
    const RpcType* elemType = declared->elem;
    // The declaration decides how the elements are decoded.
    TType elemCode = TypeAdapter::GetCode(elemType);
    std::uint8_t headerElem = 0;
    std::int32_t n = p.ReadListBegin(headerElem);
    auto a = std::make_shared<RpcArray>();
    a->type = declared;
    // The count comes off the wire, so it is not trusted with memory: a header claiming a million
    // items reserves 64 slots, and the vector grows only as items are really read.
    a->items.reserve(static_cast<std::size_t>(n < 64 ? n : 64));
    for (std::int32_t i = 0; i < n; ++i) a->items.push_back(ReadElement(p, elemCode, elemType));
    p.ReadListEnd();
    return RpcValue(a);
}

}  // namespace

// `type` matters only for lists, which need their element type. Codes 0 and 1 carry no value and
// give an absent one.
RpcValue Codec::ReadPrimitive(TBinaryProtocol& p, std::uint8_t code, const RpcType* type) {
    switch (code) {
        case 0:
        case 1:
            return RpcValue();
        case 2:
            return RpcValue(p.ReadBool());
        case 3:
            return RpcValue(p.ReadByte());
        case 4:
            return RpcValue(p.ReadDouble());
        case 6:
            return RpcValue(p.ReadI16());
        case 8:
            return RpcValue(p.ReadI32());
        case 10:
            return RpcValue(p.ReadI64());
        case 11:
            return RpcValue(p.ReadString());
        case 13:
        case 14:
            throw NotSupportedException("Does not support");
        case 17:
            return ReadList(p, type);
        case 12:
        case 15:
            // The bytes must still be consumed, or the next read would start in the middle of this
            // value.
            p.Skip(code);
            return RpcValue();
        default:
            throw TProtocolException("Type is invalid");
    }
}

// Sorts a field's wire code into three outcomes: nothing to read, a value to step over, or an
// exception.
void Codec::SkipOrFail(TBinaryProtocol& p, std::uint8_t code) {
    switch (code) {
        case 0:
        case 1:
            return;  // absent: the property keeps its value
        case 15:
            p.Skip(code);
            return;
        case 13:
        case 14:
            throw NotSupportedException("Does not support");
        case 2:
        case 3:
        case 4:
        case 6:
        case 8:
        case 10:
        case 11:
        case 12:
        case 17:
            // Does not fall into the default case, because this call always throws.
            FieldTypeMismatch(p, code);
        default:
            throw TProtocolException("Type is invalid");
    }
}

void Codec::FieldTypeMismatch(TBinaryProtocol&, std::uint8_t code) {
    throw TProtocolException("Field type " + std::to_string(code) +
                             " does not match the declared property type");
}
