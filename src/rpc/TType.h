#pragma once
// Type codes of the body encoding, one byte on the wire. Lists travel as 17.
#include <cstdint>

enum class TType : std::uint8_t {
    Stop = 0,
    Void = 1,
    Bool = 2,
    Byte = 3,
    Double = 4,
    I16 = 6,
    I32 = 8,
    I64 = 10,
    String = 11,
    Struct = 12,
    Map = 13,
    Set = 14,
    List = 17,
};

// The message types of a frame head.
enum class TMessageType : std::uint8_t {
    None = 0,
    Call = 1,
    Reply = 2,
    Exception = 3,
    Oneway = 4,
    Heartbeat = 5
};
