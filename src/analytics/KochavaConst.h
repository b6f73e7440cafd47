/*
 * Holds compile-time strings that code can use directly as constants or fetch at run time through
 * ByField. The lookup matches the C++ identifier, not the text, so renaming a member also changes
 * the key ByField accepts, even when the text stays the same.
 */
#pragma once
// The analytics vocabulary: event names and the two parameter names, texts exactly as the
// analytics service knows them (trailing space and typos included).
#include <string_view>

class KochavaConst {
  public:
    static constexpr const char* Test = "Test";
    // Key and text differ here: ByField("Enter game") returns nullptr.
    static constexpr const char* Enter = "Enter game";
    static constexpr const char* FacebookLogin = "Facebook Login";
    static constexpr const char* GuestLogin = "Guest Login";
    static constexpr const char* UpdateVersion = "Update Version";
    static constexpr const char* CancelVersion = "Cancel Version";
    static constexpr const char* matchroom = "Enter the matching room";
    // The space before the closing quote is part of the text; trimming it would send a different
    // event name.
    static constexpr const char* Startmatching = "Start matching ";
    static constexpr const char* matchingBattle = "Enter matching batle";
    static constexpr const char* roomLevel = "roomLevel";
    static constexpr const char* FriendMatching = "Enter Friend match";
    static constexpr const char* FriendBattle = "Start Friend battle";
    static constexpr const char* OpenProp = "Open the Purchase page";
    static constexpr const char* BuyProp = "Purchase props";
    // Lookup is case sensitive: ByField("Propid") gives "PropID", while ByField("PropID") gives
    // nullptr.
    static constexpr const char* Propid = "PropID";
    static constexpr const char* UserProp = "";
    static constexpr const char* OpenRank = "Open the leaderboard page";
    static constexpr const char* OpenTask = "Open the task page";
    // The key keeps this member's exact spelling, so ByField("OpenFriendsList") returns nullptr.
    static constexpr const char* OpenFeiendsList = "Open the friends page";
    static constexpr const char* OpenSetting = "Open the setting page";
    static constexpr const char* OpenMore = "Open the more page";
    static constexpr const char* OpenPlayerInfo = "View personal information";
    static constexpr const char* OpenFriendsInfo = "View friend information";
    static constexpr const char* AddLife = "Get physical strength";
    static constexpr const char* AddGold = "Get gold coins";
    static constexpr const char* resetBattle = "Continue to fight";
    static constexpr const char* doubleGold = "Get double gold coins";
    static constexpr const char* addfriend = "add friend";
    static constexpr const char* Completebattle = "Complete the battle";

    // The text of the member named `field` ("Enter" -> "Enter game"); nullptr for an unknown name.
    static const char* ByField(std::string_view field);
};
