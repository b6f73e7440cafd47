#pragma once
// Identifiers of the client's views. One view per identifier, reached through ViewManager;
// code below the screens opens a screen by its ViewDef, never by its class.
#include <cstdint>
#include <optional>
#include <string_view>

enum class ViewDef : std::int32_t {
    Login = 999,  // no view: opening it does nothing
    Loading = 1000,
    Main = 1001,
    TopInfo = 1002,
    Battle = 1003,
    RomFind = 1004,
    Ranking = 1005,
    Task = 1006,
    Friends = 1007,
    Setting = 1008,
    BeInvited = 1009,
    PlayerInfo = 1010,
    PropBuy = 1011,
    Settlement = 1012,
    WaitTeam = 1013,
    CommonPrompt = 1014,
    RinkRoom = 1015,
    Floating = 1016,
    BackGround = 1017,
    MAX = 1018,  // bound
};

// "Main" for ViewDef::Main; empty for a value outside the table.
std::string_view ViewDefName(ViewDef def);
// The identifier named (exactly, as ViewDefName writes it) or written in decimal ("1001").
std::optional<ViewDef> ParseViewDef(std::string_view nameOrNumber);
