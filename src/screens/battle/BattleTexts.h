#pragma once
// Texts of the battle and settlement screens that are put together at run time: a table text
// with its {0}, {1} filled in, a fallback when the player service's table lacks the text, and
// places ("2nd of 8"). Main thread only (reads the text table).
#include <cstdint>
#include <initializer_list>
#include <string>

namespace BattleTexts {

// Text ids of the table (the four languages).
inline constexpr std::int32_t kQuestionOf = 500;   // "Question {0} / {1}"
inline constexpr std::int32_t kTimesUp = 501;      // "Time's up"
inline constexpr std::int32_t kAnswered = 502;     // "answered"
inline constexpr std::int32_t kStreak = 503;       // "{0} in a row"
inline constexpr std::int32_t kPlaceOf = 504;      // "{0} of {1}"
inline constexpr std::int32_t kTiedPlaceOf = 505;  // "Tied {0} of {1}"
inline constexpr std::int32_t kOrdinal1 = 506;     // "{0}st", then nd, rd, th
inline constexpr std::int32_t kTimeLabel = 510;    // "Time"
inline constexpr std::int32_t kRightAnswers = 511;
inline constexpr std::int32_t kBattlePoints = 512;
inline constexpr std::int32_t kGoldWon = 513;
inline constexpr std::int32_t kRankingScore = 514;
inline constexpr std::int32_t kRequestSent = 515;
inline constexpr std::int32_t kSent = 516;
inline constexpr std::int32_t kSureAlreadyAnswered = 517;
inline constexpr std::int32_t kReplay = 518;
inline constexpr std::int32_t kLevelOf = 519;      // "Level {0}"
inline constexpr std::int32_t kYou = 520;          // "You"
inline constexpr std::int32_t kMatchFound = 521;   // "Match found — starting in {0}"
inline constexpr std::int32_t kLeaveSearchLoss = 522;
inline constexpr std::int32_t kCountOf = 523;      // "{0} / {1}"
inline constexpr std::int32_t kNeedsScore = 524;   // "Needs {0} ranking score"

// Questions of one battle.
inline constexpr std::int32_t kQuestionsPerBattle = 10;

// The text in the player's language, or `fallback` when the table has no such row (quietly: a
// service with an older table is not an error on every question).
std::string TextOr(std::int32_t id, const std::string& fallback);
// `pattern` with "{0}", "{1}", ... replaced by the values in order.
std::string Fill(std::string pattern, std::initializer_list<std::string> values);
// "1st", "2nd", "3rd", "4th", "11th", "21st" in English; the bare number where the language
// puts the place around it.
std::string Ordinal(std::int32_t place);
// "2nd of 8", or "Tied 2nd of 8" when another player shares the place.
std::string PlaceOf(std::int32_t place, std::int32_t players, bool tied);

}  // namespace BattleTexts
