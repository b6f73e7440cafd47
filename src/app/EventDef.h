#pragma once
// Identifiers of the events carried by the event bus, with their names for log lines.
#include <cstdint>
#include <string>

enum class EventDef : std::int32_t {
    NONE = 0,
    Test = 1,
    AttributeChange = 2,
    AddEnemy = 3,
    UpdateTeam = 4,
    Callback = 5,
    UpdateMission = 6,
    UpdateAchievement = 7,
    UpdateFriends = 8,
    UpdateProp = 9,
    UpdateRank = 10,
    UpdateAbility = 11,
    JoinRoomConfirm = 12,
    UpdatePkList = 13,
    IssuedQuestion = 14,
    AnswerResult = 15,
    UseProp = 16,
    PKEnd = 17,
    questionEnd = 18,
    AddPlayer = 19,
    RemovePlayer = 20,
    UpdatePlayerStatus = 21,
    floating = 22,
    UpdateTeamItem = 23,
    UpdateTeamState = 24,
    RepAction = 10000,
    RepEnd = 10001,
    Max = 10002,
};

// The identifier's name ("UpdateProp"); the decimal value for a number outside the list.
std::string EventDefName(EventDef ed);
