#pragma once
// Text ids of the shell's own button labels (the captions the screens set come with their ids
// in the views). A label whose row is missing keeps the template's text.
#include <cstdint>

struct ShellTexts {
    static constexpr std::int32_t kOk = 420;
    static constexpr std::int32_t kCancel = 421;
    static constexpr std::int32_t kOn = 422;
    static constexpr std::int32_t kLoading = 423;
    static constexpr std::int32_t kOff = 424;
};
