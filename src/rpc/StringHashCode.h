#pragma once
// Method keys: h = 31*h + c over the text's UTF-16 code units, in wrapping signed 32-bit arithmetic.
#include <cstdint>
#include <string_view>

std::int32_t StringHashCode(std::string_view utf8Text);
