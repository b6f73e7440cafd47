// Question scores from the order of right answers and the props in force, and places by total.
#include <gtest/gtest.h>

#include "BattleTestEnv.h"

namespace {

// Scores are checked directly on the battle controller's model, without opening the battle screen.
// SetUp loads a small question table and fills the player list. The tests then add topics, hand in
// results through AnswerResult, and read back topic scores, totals, list order and places. A topic
// has to be added before its result, because a result for a question that was not added is
// refused. The model pointer is borrowed from the controller, which the base fixture destroys in
// TearDown.
class BattleScoringTest : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        // Questions 1-6 are worth 100, question 7 150 and question 8 90 (one per step, so no
        // topic is reused).
        std::string rows;
        for (int id = 1; id <= 8; ++id) {
            if (!rows.empty()) rows += ",";
            rows += R"({"id":)" + std::to_string(id) +
                    R"(,"answer":0,"limited":10,"showtype":1,"textid":1001,)" +
                    R"("option1":2001,"option2":2002,"option3":2003,"option4":2004,"type":1,"total":)" +
                    (id == 7   ? "150"
                     : id == 8 ? "90"
                               : "100") +
                    "}";
        }
        LoadQuestions(rows);
        model = battle->mModel;
        model->InitPlayerList({Rival(1, "a"), Rival(2, "b"), Rival(3, "c")});
    }

    UIbattleModel* model = nullptr;
};

// The shipped props: 1 adds 50 to every later score, 2 doubles the next score, 3 answers at once.
TEST_F(BattleScoringTest, QuestionScoreFollowsAnswerOrderAndProps) {
    // One question of a case: the props in firedBefore are added in list order, then the answer is
    // given at the stated rank. The want value is the score of this question alone, not the
    // running total.
    struct Step {
        std::vector<int> firedBefore;
        int question;
        bool right;
        int rank;
        int want;
    };
    // A right answer loses a tenth of the question's value per place, so 150 points at rank 3 give
    // 150 x 0.8 = 120. Props then act in firing order: plus before double gives (100 + 50) x 2 =
    // 300, double before plus gives 100 x 2 + 50 = 250.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"rank 1", {{{}, 1, true, 1, 100}}},
        {"rank 2", {{{}, 1, true, 2, 90}}},
        {"rank 3", {{{}, 1, true, 3, 80}}},
        {"rank 4", {{{}, 1, true, 4, 70}}},
        {"rank 5", {{{}, 1, true, 5, 60}}},
        {"rank 6", {{{}, 1, true, 6, 50}}},
        {"rank 7", {{{}, 1, true, 7, 40}}},
        {"rank 8", {{{}, 1, true, 8, 30}}},
        {"150 points rank 1", {{{}, 7, true, 1, 150}}},
        {"150 points rank 3", {{{}, 7, true, 3, 120}}},
        {"150 points rank 8", {{{}, 7, true, 8, 45}}},
        // 90 x 0.7 computed in double precision would truncate to 62.
        {"90 points rank 4, in single precision", {{{}, 8, true, 4, 63}}},
        {"wrong scores nothing", {{{}, 1, false, 1, 0}}},
        {"double then right, then gone", {{{2}, 1, true, 1, 200}, {{}, 2, true, 1, 100}}},
        {"double used up by a wrong answer", {{{2}, 1, false, 1, 0}, {{}, 2, true, 1, 100}}},
        {"plus 50 on every later score, right or wrong",
         {{{1}, 1, true, 2, 140}, {{}, 2, false, 1, 50}, {{}, 3, true, 1, 150}}},
        {"plus then double applies in firing order", {{{1, 2}, 1, true, 1, 300}, {{}, 2, true, 1, 150}}},
        {"double then plus applies in firing order", {{{2, 1}, 1, true, 1, 250}, {{}, 2, true, 1, 150}}},
        {"sure answer leaves nothing lasting", {{{3}, 1, true, 1, 100}}},
        {"the same prop echoed twice counts once", {{{1, 1}, 1, true, 1, 150}}},
    };
    for (const auto& c : cases) {
        // Filling the list again gives each case players without the totals and props of the case
        // before.
        model->InitPlayerList({Rival(1, "a"), Rival(2, "b")});
        int total = 0;
        int mark = 0;
        for (const Step& s : c.steps) {
            model->AddTopic(s.question, ++mark);
            for (int prop : s.firedBefore) model->FindPlayer(1)->AddProp(prop);
            // A refused result ends the test here, because topics.back() below would not hold this
            // step's answer.
            ASSERT_TRUE(model->AnswerResult(s.right, 1, s.question, s.rank)) << c.name;
            const BattlePlayer* bp = model->FindPlayer(1);
            // In the plus 50 case the steps score 140, 50 and 150, so the expected total runs 140,
            // 190, 340.
            total += s.want;
            EXPECT_EQ(bp->topics.back().score, s.want) << c.name << " question " << s.question;
            EXPECT_EQ(bp->topics.back().correct, s.right) << c.name;
            EXPECT_EQ(bp->totalScore, total) << c.name;
        }
        EXPECT_EQ(model->FindPlayer(2)->totalScore, 0) << c.name << ": another player's score moved";
    }
}

TEST_F(BattleScoringTest, PlacesFollowTotalsAndZeroHasNoPlace) {
    model->AddTopic(1, 1);
    model->AddTopic(2, 2);
    model->AddTopic(7, 3);
    auto ranks = [this] {
        std::vector<std::pair<int, int>> out;  // (uid, rank) in list order
        for (const BattlePlayer& bp : model->playerlist) out.emplace_back(bp.player.uid, bp.rank);
        return out;
    };
    // Nobody has answered yet, so the sort is called by hand; the later steps rely on AnswerResult
    // to reorder the list and renew the places.
    model->SortPlayers();
    EXPECT_EQ(ranks(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}}));

    ASSERT_TRUE(model->AnswerResult(true, 3, 1, 1));  // c: 100
    EXPECT_EQ(ranks(), (std::vector<std::pair<int, int>>{{3, 1}, {1, 0}, {2, 0}}));

    ASSERT_TRUE(model->AnswerResult(true, 2, 1, 1));  // b: 100, level with c: consecutive places
    EXPECT_EQ(ranks(), (std::vector<std::pair<int, int>>{{3, 1}, {2, 2}, {1, 0}}));

    ASSERT_TRUE(model->AnswerResult(true, 1, 7, 1));  // a: 150 goes first
    EXPECT_EQ(ranks(), (std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {2, 3}}));
    for (std::size_t i = 0; i < model->playerlist.size(); ++i)
        EXPECT_EQ(model->playerlist[i].index, static_cast<int>(i));
}

TEST_F(BattleScoringTest, ResultsForStrangersOrUnshownQuestionsChangeNothing) {
    model->AddTopic(1, 1);
    EXPECT_FALSE(model->AnswerResult(true, 99, 1, 1));
    // Question 5 is in the loaded table and player 1 is in the list, so the refusal can only come
    // from the topic not having been added.
    EXPECT_FALSE(model->AnswerResult(true, 1, 5, 1));
    for (const BattlePlayer& bp : model->playerlist) EXPECT_EQ(bp.totalScore, 0);
}

}  // namespace
