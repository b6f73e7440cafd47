/*
 * Keeps the score of a battle, one record per player. InitPlayerList comes first, then AddTopic
 * for each question before its results, because AnswerResult refuses a question the player has no
 * topic for. A result becomes points by its rank, passes through the player's props, joins the
 * total and leads to a new sort.
 */
#include "screens/battle/UIbattleModel.h"

#include <algorithm>
#include <cmath>

#include "config/PropConfig.h"
#include "net/http/PlayerManager.h"

void BattlePlayer::AddProp(std::int32_t propId) {
    const PropConfigItem* prop = PropConfig::Get(propId);
    // Unknown ids and type 3 props are not kept. A prop still in PropList is not added twice, but
    // a type 2 prop can join again once a score has used it up.
    if (!prop || prop->type == 3) return;
    if (std::find(PropList.begin(), PropList.end(), propId) != PropList.end()) return;
    PropList.push_back(propId);
}

Topic* BattlePlayer::SetTopic(std::int32_t questionId) {
    for (Topic& t : topics)
        if (t.id == questionId) return &t;
    return nullptr;
}

void UIbattleModel::InitPlayerList(const std::vector<Player>& players) {
    playerlist.clear();
    for (const Player& p : players) {
        BattlePlayer bp;
        bp.player = p;
        bp.index = static_cast<std::int32_t>(playerlist.size());
        playerlist.push_back(std::move(bp));
    }
}

void UIbattleModel::AddTopic(std::int32_t id, std::int32_t mark) {
    ++topicCount;
    markID = mark;
    for (BattlePlayer& bp : playerlist) {
        // A question that passed without a result breaks the run of right answers.
        if (!bp.topics.empty() && !bp.topics.back().answered) bp.streak = 0;
        bp.topics.push_back(Topic{0, id, false});
    }
}

std::int32_t UIbattleModel::RankScore(std::int32_t total, std::int32_t rank) {
    // For a total of 100, rank 1 gives |-10 / 10| = 1 and 100 points, rank 3 gives 0.8 and 80
    // points, and rank 11 gives 0.
    const float scale = std::fabs(static_cast<float>(rank - 11) / 10.0f);
    const float score = static_cast<float>(total) * scale;
    return static_cast<std::int32_t>(score);
}

std::int32_t UIbattleModel::ApplyProps(std::int32_t score, std::vector<std::int32_t>& props) {
    PropEffects ignored;
    return ApplyProps(score, props, ignored);
}

std::int32_t UIbattleModel::ApplyProps(std::int32_t score, std::vector<std::int32_t>& props,
                                       PropEffects& effects) {
    effects = PropEffects{};
    // List order matters: from 100, a type 1 prop of 20 followed by a type 2 prop of 2 gives 240,
    // the reverse order 220. After an erase the next prop slides into position i, so i must not
    // advance.
    for (std::size_t i = 0; i < props.size();) {
        const PropConfigItem* prop = PropConfig::Get(props[i]);
        if (prop && prop->type == 1) {
            score += prop->effect;
            effects.added += prop->effect;
        } else if (prop && prop->type == 2) {
            score *= prop->effect;
            effects.multiplier *= prop->effect;
            props.erase(props.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    return score;
}

bool UIbattleModel::AnswerResult(bool right, std::int32_t playerId, std::int32_t questionId,
                                 std::int32_t rank) {
    BattlePlayer* bp = FindPlayer(playerId);
    if (!bp) return false;
    Topic* topic = bp->SetTopic(questionId);
    if (!topic) return false;
    topic->correct = right;
    std::int32_t score = 0;
    if (right) {
        // The question on screen is read from config, others from the table. A question found in
        // neither scores 0 before props.
        const QuestionConfigItem* row = questionId == config.id ? &config : QuestionConfig::Get(questionId);
        if (row) score = RankScore(row->total, rank);
    }
    score = ApplyProps(score, bp->PropList, bp->lastEffects);
    // A repeated result for the same question does not count twice towards the run.
    if (!topic->answered) bp->streak = right ? bp->streak + 1 : 0;
    topic->answered = true;
    topic->score = score;
    bp->lastScore = score;
    bp->totalScore += score;
    // Sorting moves the records inside playerlist, so bp may refer to another player afterwards.
    // Finish all writes through it before this call, and look players up again after it.
    SortPlayers();
    return true;
}

void UIbattleModel::SortPlayers() {
    std::stable_sort(playerlist.begin(), playerlist.end(), [](const BattlePlayer& a, const BattlePlayer& b) {
        return a.totalScore > b.totalScore;
    });
    currentsort = 0;
    for (std::size_t i = 0; i < playerlist.size(); ++i) {
        BattlePlayer& bp = playerlist[i];
        bp.index = static_cast<std::int32_t>(i);
        // Totals of 300, 200 and 0 get ranks 1, 2 and 0. Equal non-zero totals still get different
        // ranks, in their kept order.
        bp.rank = bp.totalScore != 0 ? ++currentsort : 0;
    }
}

bool UIbattleModel::HasAnswered(const BattlePlayer& bp, std::int32_t questionId) {
    // Looks only at the newest topic, so an earlier question gives false once AddTopic has added
    // the next one.
    return !bp.topics.empty() && bp.topics.back().id == questionId && bp.topics.back().answered;
}

BattlePlayer* UIbattleModel::FindPlayer(std::int32_t playerId) {
    for (BattlePlayer& bp : playerlist)
        if (bp.player.uid == playerId) return &bp;
    return nullptr;
}

BattlePlayer* UIbattleModel::LocalPlayer() {
    return FindPlayer(PlayerManager::Ins().GetPlayer().uid);
}
