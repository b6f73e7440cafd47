#pragma once
// Display mode of the top information bar, the first parameter of ViewDef::TopInfo.
#include <cstdint>

enum class TopType : std::int32_t {
    up = 0,       // portrait block at the top
    middle = 1,   // portrait block in the middle
    notShow = 2,  // no portrait; strength and gold stay
};
