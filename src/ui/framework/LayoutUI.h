#pragma once
// The five layers views are drawn on, one canvas each (Bg lowest, Tips highest).
#include <cstdint>
#include <string_view>

enum class LayoutUI : std::int32_t {
    Bg = 0,
    Main = 1,
    Popup = 2,
    Message = 3,
    Tips = 4,
    Max = 5,  // bound
};

// "Bg", "Main", "Popup", "Message", "Tips"; empty for Max.
constexpr std::string_view LayoutUIName(LayoutUI lay) {
    switch (lay) {
        case LayoutUI::Bg:
            return "Bg";
        case LayoutUI::Main:
            return "Main";
        case LayoutUI::Popup:
            return "Popup";
        case LayoutUI::Message:
            return "Message";
        case LayoutUI::Tips:
            return "Tips";
        case LayoutUI::Max:
            break;
    }
    return {};
}
