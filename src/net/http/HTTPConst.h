/*
 * Holds the path constants that callers pass to HTTP; each starts with "/" because GetSeverUrl
 * joins base and path without a separator.
 */
#pragma once
// The player service's paths. "{0}" (and "{1}") are replaced by decimal ids (fmt positional
// arguments): fmt::format(HTTPConst::getPlayerInfo, uid).
class HTTPConst {
  public:
    static constexpr const char* version = "/res/version";
    // Ends in "/", so whatever is appended must not begin with one.
    static constexpr const char* res = "/res/";
    // HTTP::HttpAsyncPost compares its path with this value to recognise a login answer and take
    // the session key from it.
    static constexpr const char* singup = "/player/login";
    // The order of the arguments matters: 7 and 12 give "/player/bind?facebookid=7&playerid=12".
    static constexpr const char* facebookid = "/player/bind?facebookid={0}&playerid={1}";
    static constexpr const char* getPlayerInfo = "/player/get/{0}";
    static constexpr const char* mission = "/player/mission/update";
    static constexpr const char* getmissionList = "/player/mission/get/{0}";
    static constexpr const char* gainreward = "/player/mission/gainreward";
    static constexpr const char* getAchievementList = "/player/achievement/get/{0}";
    static constexpr const char* getFriendsList = "/player/friends/get/{0}";
    static constexpr const char* getPropList = "/player/prop/get/{0}";
    static constexpr const char* buyProp = "/player/prop/update";
    static constexpr const char* getrankList = "/player/rank/scores/{0}";
    static constexpr const char* getAbility = "/player/ability/get/{0}";
    static constexpr const char* playerUpdate = "/player/update";
    static constexpr const char* useProp = "/player/prop/use";
    static constexpr const char* log = "/log/upload";
};
