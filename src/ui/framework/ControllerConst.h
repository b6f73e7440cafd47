#pragma once
// Keys of the controllers ControllerManager holds; one per screen plus GameMain.
#include <cstdint>

enum class ControllerConst : std::int32_t {
    GameMain = 0,
    GameMainUI = 1,
    LoadingUI = 2,
    TopInfoUI = 3,
    BattleUI = 4,
    RomFindUI = 5,
    RankingUI = 6,
    TaskUI = 7,
    FriendsUI = 8,
    SettingUI = 9,
    BeInvitedUI = 10,
    PlayerInfoUI = 11,
    PropBuyUI = 12,
    SettlementUI = 13,
    WaitTeamUI = 14,
    CommonPromptUI = 15,
    RinkRoom = 16,
    floating = 17,
    BackGround = 18,
};
