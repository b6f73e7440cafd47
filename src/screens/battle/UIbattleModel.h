#pragma once
// The battle's data: every player's record and scores, the question on screen and its counters.
// The settlement reads it after the battle (ControllerConst::BattleUI's model).
// Owned by its controller. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/QuestionConfig.h"
#include "net/http/Player.h"
#include "ui/framework/BaseModel.h"

// One question as one player saw it.
struct Topic {
    std::int32_t score = 0;
    std::int32_t id = 0;  // question id
    bool correct = false;
    bool answered = false;  // a result for it arrived
};

// What the props in force did to one score: the points they added and the factor they applied.
struct PropEffects {
    std::int32_t added = 0;
    std::int32_t multiplier = 1;
};

// One player's battle record.
class BattlePlayer {
  public:
    std::int32_t totalScore = 0;
    Player player;  // a copy of the record the battle was opened with
    // Props this player fired that still apply to their later scores.
    std::vector<std::int32_t> PropList;
    // Props the local player already fired in this battle (value 1).
    std::map<std::int32_t, std::int32_t> userPropList;
    std::vector<Topic> topics;  // one per question shown
    std::int32_t rank = 0;      // place by total score; 0 while the total is 0
    std::int32_t index = 0;     // position in the model's playerlist after the last sort
    // Right answers in a row up to the last result; a wrong or missed question ends it.
    std::int32_t streak = 0;
    std::int32_t lastScore = 0;  // points of the last result, props included
    PropEffects lastEffects;     // what the props did to it

    // Takes a prop this player fired: lasting props (type 1 and 2) join PropList once.
    void AddProp(std::int32_t propId);
    // The first topic of that question; null when the player has none.
    Topic* SetTopic(std::int32_t questionId);
};

class UIbattleModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    // Every player of the battle; re-sorted by total score after every result.
    std::vector<BattlePlayer> playerlist;
    QuestionConfigItem config;  // the question on screen
    int roomLevel = 0;          // room level of a random battle
    std::string roomid;         // room id of a friends' battle
    int localrank = 0;          // set to 0 at each question; not read
    int currentsort = 0;        // rank counter of the last sort
    int topicCount = 0;         // questions shown in this battle
    int markID = 0;             // mark of the question on screen

    // One fresh record per player, in the given order.
    void InitPlayerList(const std::vector<Player>& players);
    // A question is shown: counts it and gives every player an unanswered topic for it.
    void AddTopic(std::int32_t id, std::int32_t mark);
    // Scores one player's answer (its order among the right answers is `rank`, from 1), applies
    // the props in force, then re-sorts. Returns false (and changes nothing) for a player who is
    // not in the battle or a question that player was never shown.
    bool AnswerResult(bool right, std::int32_t playerId, std::int32_t questionId, std::int32_t rank);
    // Sorts by total, highest first (ties keep their order), and gives index and rank.
    void SortPlayers();

    BattlePlayer* FindPlayer(std::int32_t playerId);
    // The local player's record (the one whose uid is the local player's); null when absent.
    BattlePlayer* LocalPlayer();

    // The score of a right answer given in order `rank` on a question worth `total`, before
    // props: total x |(rank - 11) / 10|, in single precision, truncated toward zero.
    static std::int32_t RankScore(std::int32_t total, std::int32_t rank);
    // `score` after the props of `props`, in order: type 1 adds its effect, type 2 multiplies
    // by its effect and is used up (removed from `props`).
    static std::int32_t ApplyProps(std::int32_t score, std::vector<std::int32_t>& props);
    // The same, telling what the props did.
    static std::int32_t ApplyProps(std::int32_t score, std::vector<std::int32_t>& props, PropEffects& effects);
    // Whether this player's result for the question on screen has arrived.
    static bool HasAnswered(const BattlePlayer& bp, std::int32_t questionId);
};
