#pragma once
// Extra routing data a call may carry through the call interfaces; it is never encoded.
#include <cstdint>
#include <string>
#include <vector>

class ExtendsMessage {
  public:
    std::vector<std::uint8_t> binary;
    std::string generic;
    std::string address;
    std::string fromName;
    std::string toName;
};
