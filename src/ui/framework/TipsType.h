#pragma once
// The common prompt's layouts and the records that fill them. Every part of the client that asks
// the player something opens ViewDef::CommonPrompt with [TipsType, record]; the record is
// carried by value in the parameter list. Absent actions are skipped.
#include <cstdint>
#include <functional>
#include <string>

enum class TipsType : std::int32_t {
    Text = 0,
    Friends = 1,
    Login = 2,
    Rewards = 3,
    Buy = 4,
    Medal = 5,
};

using TipsAction = std::function<void()>;

struct TextTips {
    std::string text;
    TipsAction entAction;  // confirm
    TipsAction cleAction;  // cancel
};

struct FriendTips {
    std::string name;
    std::string icon;  // portrait picture
    std::string title;
    TipsAction entAction;  // accept
    TipsAction cleAction;  // refuse
};

struct LoginTips {
    TipsAction fbAction;     // Facebook login
    TipsAction guestAction;  // guest login
    TipsAction tweetAction;  // the third login button
};

struct propTips {
    std::string icon;  // prop picture
    int name = 0;      // text id
    int count = 0;
    TipsAction entAction;  // confirm
};

struct MedalTips {
    std::string icon;  // medal picture
    std::string name;  // already localised
};
