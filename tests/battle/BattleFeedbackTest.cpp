// What the battle tells the player beyond the question: where they are, the count-down's last
// seconds, the run of right answers, what a result earned, who has answered, and which props
// cannot be used now.
#include <gtest/gtest.h>

#include "BattleTestEnv.h"
#include "config/StrUtils.h"
#include "game/PkServerConst.h"
#include "screens/battle/BattleTexts.h"
#include "ui/framework/ObjUtils.h"

namespace {

std::string Q(int id, int limited = 10) {
    return R"({"id":)" + std::to_string(id) + R"(,"answer":1,"limited":)" + std::to_string(limited) +
           R"(,"showtype":1,"assetName":"","textid":1001,"option1":2001,"option2":2002,"option3":2003,)"
           R"("option4":2004,"type":2,"total":100})";
}

class BattleFeedbackTest : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        LoadQuestions(Q(1) + "," + Q(2) + "," + Q(3) + "," + Q(4) + "," + Q(5) + "," + Q(6));
        view = battle->view;
    }

    // The score tile of a player.
    ScoreItem* Tile(std::int32_t uid) const {
        for (auto& row : view->scoreItems)
            if (row->isShow && row->playerId == uid) return row.get();
        return nullptr;
    }
    bool AnsweredMark(std::int32_t uid) const {
        ScoreItem* t = Tile(uid);
        return t && t->img_rival_answered->activeSelf();
    }
    // The next question, as the server pushes it.
    void NextQuestion(int id) {
        view->SetTopic(id, id);
        ASSERT_TRUE(AnswersUp());
    }
    void Result(std::int32_t uid, int questionId, bool right, int rank = 1) {
        Push(EventDef::AnswerResult, right, uid, questionId, rank);
        Frames(1);
    }

    UIBattleView* view = nullptr;
};

TEST_F(BattleFeedbackTest, ProgressNamesTheQuestionOfTheBattle) {
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    EXPECT_EQ(TextOf(view->txt_question_progress), "Question 1 / 10");
    NextQuestion(2);
    NextQuestion(3);
    EXPECT_EQ(TextOf(view->txt_question_progress), "Question 3 / 10");
    EXPECT_EQ(TextOf(view->txt_question_count), "Question 3");
}

TEST_F(BattleFeedbackTest, BannerWithoutItsTextStillNamesTheQuestionQuietly) {
    std::string error;
    ASSERT_TRUE(StrConfig::Parse(R"({"version":"t","datas":[{"id":1,"localId":1001,"en":"Q?","zh":"","jp":"","kr":""}]})",
                                 error))
        << error;
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    EXPECT_EQ(TextOf(view->txt_question_count), "Question 1");
    EXPECT_EQ(TextOf(view->txt_question_progress), "Question 1 / 10");
}

TEST_F(BattleFeedbackTest, StreakShowsFromTheSecondRightAnswerInARow) {
    // Each case: the local player's results over consecutive questions ('r' right, 'w' wrong,
    // '-' no result before the next question), then the streak text expected on screen.
    const struct {
        const char* results;
        const char* shown;  // "" = hidden
    } cases[] = {
        {"r", ""},
        {"rr", "2 in a row"},
        {"rrr", "3 in a row"},
        {"rrw", ""},
        {"rwr", ""},
        {"rwrr", "2 in a row"},
        {"rr-", ""},    // a missed question ends the run (shown once the next one is up)
        {"rr-r", ""},
        {"r-rr", "2 in a row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.results);
        OpenBattle({Rival(8, "r")}, 1);
        ASSERT_TRUE(AnswersUp());
        const std::string results = c.results;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const int q = static_cast<int>(i) + 1;
            if (results[i] != '-') Result(kUid, q, results[i] == 'r');
            NextQuestion(q + 1);
        }
        if (*c.shown) {
            EXPECT_TRUE(view->txt_streak->activeSelf());
            EXPECT_EQ(TextOf(view->txt_streak), c.shown);
        } else {
            EXPECT_FALSE(view->txt_streak->activeSelf()) << TextOf(view->txt_streak);
        }
        view->Leave();
        Frames(1);
    }
}

TEST_F(BattleFeedbackTest, RivalTilesMarkAnsweredWhenTheirResultArrivesAndClearOnTheNextQuestion) {
    OpenBattle({Rival(8, "r8"), Rival(9, "r9")}, 1);
    ASSERT_TRUE(AnswersUp());
    EXPECT_FALSE(AnsweredMark(8) || AnsweredMark(9) || AnsweredMark(kUid));
    Result(9, 1, false);  // a wrong answer is an answer too
    EXPECT_TRUE(AnsweredMark(9));
    EXPECT_FALSE(AnsweredMark(8));
    EXPECT_EQ(TextOf(Tile(9)->txt_rival_answered), "answered");
    Result(8, 1, true);
    EXPECT_TRUE(AnsweredMark(8) && AnsweredMark(9));
    EXPECT_FALSE(AnsweredMark(kUid));

    NextQuestion(2);
    EXPECT_FALSE(AnsweredMark(8) || AnsweredMark(9));
    // A late result for the last question marks nobody for this one.
    Result(kUid, 1, true);
    EXPECT_FALSE(AnsweredMark(kUid));
    // The mark follows the player when the tiles re-sort.
    Result(8, 2, true, 1);
    ASSERT_NE(Tile(8), nullptr);
    EXPECT_TRUE(AnsweredMark(8));
    EXPECT_FALSE(AnsweredMark(9));
}

TEST_F(BattleFeedbackTest, GainRisesFromTheOwnTileWithThePropsEffect) {
    OpenBattle({Rival(8, "r8")}, 1);
    ASSERT_TRUE(AnswersUp());
    Push(EventDef::UseProp, {}, {}, kUid, 2);  // the local double, echoed
    Result(kUid, 1, true, 2);                  // 90 x 2
    Node* gain = Tile(kUid)->txt_rival_gain;
    ASSERT_TRUE(gain->activeSelf());
    EXPECT_EQ(TextOf(gain), "+180 x2");
    EXPECT_FALSE(Tile(8)->txt_rival_gain->activeSelf());
    const float startY = gain->localPosition.y;
    Frames(4);
    EXPECT_GT(gain->localPosition.y, startY);
    EXPECT_TRUE(RunUntil([&] { return !gain->activeSelf(); }, 3));

    NextQuestion(2);
    Push(EventDef::UseProp, {}, {}, kUid, 1);  // +50 from now on
    Result(kUid, 2, true, 1);
    EXPECT_EQ(TextOf(Tile(kUid)->txt_rival_gain), "+150 +50");
    // A rival's result raises nothing.
    Result(8, 2, true, 2);
    EXPECT_FALSE(Tile(8)->txt_rival_gain->activeSelf());
}

TEST_F(BattleFeedbackTest, PropsThatCannotBeUsedAreGreyedOut) {
    // Prop ids: 2 doubles, 1 adds, 3 answers for sure.
    const struct {
        std::int32_t doubles, adds, sure;
    } held[] = {{1, 1, 1}, {0, 1, 1}, {1, 0, 0}, {0, 0, 0}};
    for (const auto& h : held) {
        SCOPED_TRACE(std::to_string(h.doubles) + std::to_string(h.adds) + std::to_string(h.sure));
        PlayerManager::Ins().GetPlayer().propList =
            std::vector<PropReceiveInfo>{Prop(2, h.doubles), Prop(1, h.adds), Prop(3, h.sure)};
        OpenBattle({Rival(8, "r")}, 1);
        ASSERT_TRUE(AnswersUp());
        EXPECT_EQ(view->PropGreyed(2), h.doubles == 0);
        EXPECT_EQ(view->PropGreyed(1), h.adds == 0);
        EXPECT_EQ(view->PropGreyed(3), h.sure == 0);
        EXPECT_EQ(view->btn_prop1->Get<Image>()->color == UIBattleView::kGreyed, h.doubles == 0);
        view->Leave();
        Frames(1);
    }
}

TEST_F(BattleFeedbackTest, UsedAndAnsweredPropsGreyOutAndTheSureAnswerSaysWhyItWaits) {
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    EXPECT_FALSE(view->PropGreyed(1));
    view->btn_prop2->Get<Button>()->Click();  // +50: once per battle
    EXPECT_TRUE(view->PropGreyed(1));
    EXPECT_FALSE(view->PropGreyed(3));

    view->answerItems[0]->item_btn->Get<Button>()->Click();
    EXPECT_TRUE(view->PropGreyed(3));
    EXPECT_TRUE(view->PropGreyed(2));  // the double cannot apply to an answered question
    floatingTexts.clear();
    view->btn_prop3->Get<Button>()->Click();
    Frames(1);
    EXPECT_EQ(floatingTexts, (std::vector<std::string>{StrUtils::GetStr(BattleTexts::kSureAlreadyAnswered)}));
    EXPECT_TRUE(Sent(PkServerConst::fireProp).size() == 1u);  // only the +50

    // The next question makes the sure answer usable again; the used +50 stays grey.
    NextQuestion(2);
    EXPECT_FALSE(view->PropGreyed(3));
    EXPECT_TRUE(view->PropGreyed(1));
}

TEST_F(BattleFeedbackTest, LastSecondsAreUrgentTickAndEndInTimesUpUnlessAnswered) {
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "answered" : "unanswered");
        const int ticksBefore = Plays("countdowntick");
        const int upBefore = Plays("timeup");
        OpenBattle({Rival(8, "r")}, 1);
        ASSERT_TRUE(AnswersUp());
        const Color calm = view->img_time_fill->Get<Image>()->color;
        if (answer) view->answerItems[0]->item_btn->Get<Button>()->Click();
        ASSERT_TRUE(RunUntil([&] { return view->topicTime < 5; }, 10));
        EXPECT_EQ(view->img_time_fill->Get<Image>()->color, calm);
        ASSERT_TRUE(RunUntil([&] { return view->topicTime < 2.5f; }, 10));
        EXPECT_NE(view->img_time_fill->Get<Image>()->color, calm);
        EXPECT_FALSE(view->txt_time_up->activeSelf());
        ASSERT_TRUE(RunUntil([&] { return view->topicTime <= 0; }, 10));
        Frames(10);
        EXPECT_EQ(view->txt_time_up->activeSelf(), !answer);
        EXPECT_EQ(Plays("timeup") - upBefore, answer ? 0 : 1);
        EXPECT_EQ(Plays("countdowntick") - ticksBefore, answer ? 0 : 2);
        EXPECT_EQ(TextOf(view->txt_time_up), "Time's up");
        // The next question starts calm.
        NextQuestion(2);
        EXPECT_FALSE(view->txt_time_up->activeSelf());
        EXPECT_EQ(view->img_time_fill->Get<Image>()->color, calm);
        view->Leave();
        Frames(1);
    }
}

}  // namespace
