#pragma once
// Interface templates of the views: one row per ViewDef value (key: `id` read as a decimal
// integer). Always read from the packaged assets; it has no version.
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTable.h"

struct GuiConfigItem {
    std::string id;
    std::string ResName;
    std::string text;
    std::string exclusion;
    std::string hidemainui;
    std::string ReadyToLoad;
    std::string switchSceneIsClose;
    std::string showloading;
    std::string AudioOfOpen;
    std::string AudioOfClose;
    std::string CanToTop;
};

class GuiConfig : public ConfigTable<GuiConfig, GuiConfigItem> {
  public:
    static constexpr const char* kName = "GuiConfig";
    static constexpr std::string_view kRowsMember = "configlist";
    static constexpr bool kHasVersion = false;
    static constexpr bool kLocal = true;
    static const std::vector<Field<GuiConfigItem>>& Fields();
    // `id` is the ViewDef value written in decimal.
    static bool KeyOf(const GuiConfigItem& row, std::int32_t& key, std::string& error);
};
