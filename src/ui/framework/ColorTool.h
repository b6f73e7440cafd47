#pragma once
// The colour codes the screens use, and "#RRGGBB" to colour.
#include <string_view>

#include "engine/Math.h"

class ColorTool {
  public:
    static constexpr const char* red1 = "#F7696F";
    static constexpr const char* red2 = "#B84F54";
    static constexpr const char* red3 = "#FE4B53";
    static constexpr const char* pink1 = "#F67BCC";
    static constexpr const char* pink2 = "#B74791";
    static constexpr const char* pink3 = "#F169FD";
    static constexpr const char* blue1 = "#51BEED";
    static constexpr const char* blue2 = "#056F9F";
    static constexpr const char* blue3 = "#7699FE";
    static constexpr const char* blue4 = "#76CEFE";
    static constexpr const char* green1 = "#84EF79";
    static constexpr const char* green2 = "#4C9F43";
    static constexpr const char* green3 = "#8CC584";
    static constexpr const char* green4 = "#5C8B55";
    static constexpr const char* green5 = "#A7C631";
    static constexpr const char* green6 = "#7D971C";
    static constexpr const char* yellow1 = "#FDCE04";
    static constexpr const char* yellow2 = "#B2810C";
    static constexpr const char* gray1 = "#333333";
    static constexpr const char* gray2 = "#9FA6D8";
    static constexpr const char* brown1 = "#CA795F";
    static constexpr const char* white = "#FFFFFF";

    // The characters after the first read as one hexadecimal number: red, green and blue from
    // its low 24 bits, alpha 1. Empty gives opaque black; so does junk (logged).
    static Color GetColor(std::string_view code);
    // The code of a table name ("blue2" -> "#056F9F"), or empty for an unknown name.
    static std::string_view CodeOf(std::string_view name);
};
