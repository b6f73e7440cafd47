/*
 * Finds a text by member name with a linear scan of a compile-time table, so a constant added to
 * the header stays unknown to ByField until it gets a K entry here.
 */
#include "analytics/KochavaConst.h"

#include <utility>

const char* KochavaConst::ByField(std::string_view field) {
// Stringizes the member name as the key, so K(Enter) gives {"Enter", "Enter game"}.
#define K(m) \
    { #m, m }
    static constexpr std::pair<std::string_view, const char*> kFields[] = {
        K(Test),           K(Enter),          K(FacebookLogin),   K(GuestLogin),      K(UpdateVersion),
        K(CancelVersion),  K(matchroom),      K(Startmatching),   K(matchingBattle),  K(roomLevel),
        K(FriendMatching), K(FriendBattle),   K(OpenProp),        K(BuyProp),         K(Propid),
        K(UserProp),       K(OpenRank),       K(OpenTask),        K(OpenFeiendsList), K(OpenSetting),
        K(OpenMore),       K(OpenPlayerInfo), K(OpenFriendsInfo), K(AddLife),         K(AddGold),
        K(resetBattle),    K(doubleGold),     K(addfriend),       K(Completebattle),
    };
#undef K
    for (const auto& [name, text] : kFields)
        if (name == field) return text;
    return nullptr;
}
