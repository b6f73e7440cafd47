/*
 * Gives fixed timers a number by which callers can set, find and kill them through TimerManager.
 */
#pragma once
// Fixed timer identifiers; automatic identifiers start above TIMER_MAX.
#include <cstdint>

enum class TimerID : std::int32_t {
    TIMER_NONE = 0,
    test = 1,
    testAddenemy = 2,
    TopicCountdown = 3,
    TeamWait = 4,
    MusicEff = 5,
    Heartbeat = 6,
    lifeDown = 7,
    Invite = 8,
    InSearch = 9,
    InquireFriends = 10,
    MatchDown = 11,
    Detectingmissedquestions = 12,
    OnAppPause = 13,
    OnAppFocus = 14,
    // Keep this the largest value: TimerManager increments its counter from here before use, so
    // the first automatic identifier is 16.
    TIMER_MAX = 15,
};
