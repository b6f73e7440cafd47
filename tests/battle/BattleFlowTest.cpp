// The battle screen driven by the server's pushes: questions and their media, answers, the
// count-down, props and barrages, score rows, the missed-question fallback and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include "BattleTestEnv.h"
#include "analytics/KochavaConst.h"
#include "config/StrUtils.h"
#include "engine/Media.h"
#include "game/PkServerConst.h"
#include "ui/framework/ColorTool.h"
#include "ui/framework/ObjUtils.h"

namespace {

// Builds one question as JSON. The answer counts from 0, so answer 1 is the second button, the one
// with text 2002. The asset name is inserted unescaped and must not contain quotes or backslashes.
std::string Q(int id, int showtype, const std::string& asset, int limited = 10) {
    return R"({"id":)" + std::to_string(id) + R"(,"answer":1,"limited":)" + std::to_string(limited) +
           R"(,"showtype":)" + std::to_string(showtype) + R"(,"assetName":")" + asset +
           R"(","textid":1001,"option1":2001,"option2":2002,"option3":2003,"option4":2004,"type":2,"total":100})";
}

// Adds a fixed set of questions to the shared battle fixture, along with helpers that read sent
// calls and colours.
class BattleFlowTest : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The tests pick questions by these ids. The second argument is the kind of media: 1 text,
        // 2 picture, 3 video, 4 animated picture, 5 sound. Questions 3, 5 and 6 name media that do
        // not exist, and 7 names a path outside the media folder.
        LoadQuestions(Q(1, 1, "") + "," + Q(2, 3, "quiz.mp4") + "," + Q(3, 3, "nope.mp4") + "," +
                      Q(4, 4, "anim.gif") + "," + Q(5, 5, "q_none.mp3") + "," + Q(6, 2, "q_missing.png") +
                      "," + Q(7, 3, "../../../etc/passwd") + "," + Q(8, 5, "q_drum.ogg") + "," +
                      Q(9, 2, "q_img1.png"));
        view = battle->view;
    }

    // Turns the arguments of a call into plain numbers for comparison. An argument of another type
    // becomes -999, so the comparison fails visibly instead of reading the wrong type.
    std::vector<std::int32_t> Ints(const SentCall& c) const {
        std::vector<std::int32_t> out;
        for (const RpcValue& v : c.args) out.push_back(v.Is<std::int32_t>() ? v.Get<std::int32_t>() : -999);
        return out;
    }
    static Color ColourOf(Node* n) { return n->Get<Image>()->color; }
    static void ExpectColour(Node* n, const char* code, const std::string& what) {
        // Alpha is left out of the comparison, so only the hue has to match.
        const Color c = ColourOf(n), want = ColorTool::GetColor(code);
        EXPECT_TRUE(c.r == want.r && c.g == want.g && c.b == want.b) << what << " should be " << code;
    }

    UIBattleView* view = nullptr;
};

TEST_F(BattleFlowTest, SearchHandsOverToTheBattleAndLeavingReturnsToIdle) {
    Player& self = PlayerManager::Ins().GetPlayer();
    // The search state has to be set by hand: a question opens the battle only for a player who is
    // searching.
    self.currentState = PlayerState::randommatch;
    ViewManager::Ins().open(ViewDef::RomFind, {2});
    RpcPlayer me, bot;
    me.Id = kUid;
    bot.Id = 77;
    bot.Name = "Robo";
    Push(EventDef::UpdatePkList, std::vector<RpcPlayer>{me, bot}, 77);
    // Two players were pushed but one is kept, because the search list leaves out the local
    // player.
    ASSERT_TRUE(RunUntil([&] { return find->mModel->pkList.size() == 1; }, 1));
    // The last two values are the question id and its mark, which the model keeps as markID 5.
    Push(EventDef::IssuedQuestion, {}, {}, 1, 5);
    ASSERT_TRUE(RunUntil([] { return ViewManager::Ins().isShow(ViewDef::Battle); }, 1));

    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::RomFind));
    EXPECT_EQ(self.currentState, PlayerState::mathBattle);
    UIbattleModel* m = battle->mModel;
    ASSERT_EQ(m->playerlist.size(), 2u);
    EXPECT_EQ(m->playerlist[0].player.name, "Robo");
    EXPECT_EQ(m->playerlist[1].player.uid, kUid) << "the local player comes last";
    // The level given when the search was opened, 2, has travelled on to the battle.
    EXPECT_EQ(m->roomLevel, 2);
    EXPECT_EQ(m->markID, 5);
    EXPECT_EQ(m->topicCount, 1);

    ASSERT_TRUE(AnswersUp());
    view->btn_back->Get<Button>()->Click();
    ASSERT_NE(prompt->Tips(), nullptr);
    EXPECT_EQ(prompt->Tips()->text, StrUtils::GetStr(64));
    EXPECT_EQ(self.currentState, PlayerState::mathBattle) << "only the prompt's confirm leaves";
    // Stands for pressing confirm. This is what leaves the room, tells the server and resets the
    // question count.
    prompt->Tips()->entAction();
    EXPECT_EQ(self.currentState, PlayerState::idle);
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Battle));
    ASSERT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
    EXPECT_EQ(Ints(Sent(PkServerConst::exitRoom)[0]), (std::vector<std::int32_t>{kUid}));
    EXPECT_EQ(m->topicCount, 0);
}

TEST_F(BattleFlowTest, PushesOutsideABattleChangeNothing) {
    Player& self = PlayerManager::Ins().GetPlayer();
    // Backed out of the search: a late question must not open the battle.
    Push(EventDef::IssuedQuestion, {}, {}, 1, 1);
    // Gives the push time to be handled, so that a closed battle screen means it was ignored and
    // not merely still waiting.
    Frames(3);
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Battle));

    // Left a battle: late results, props and ends do nothing.
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    prompt->shown = false;
    view->Leave();
    // Drops what opening and leaving sent, so anything found afterwards was caused by the late
    // pushes.
    sent.clear();
    ASSERT_EQ(self.currentState, PlayerState::idle);
    Push(EventDef::AnswerResult, true, std::int32_t{8}, 1, 1);
    Push(EventDef::UseProp, {}, {}, 8, 1);
    Push(EventDef::questionEnd);
    Push(EventDef::IssuedQuestion, {}, {}, 2, 2);
    Frames(100, 0.1f);  // 10 s: past the missed-question time
    // The player list outlives the battle, which makes it possible to see that the late result and
    // prop were credited to nobody.
    for (const BattlePlayer& bp : battle->mModel->playerlist) {
        EXPECT_EQ(bp.totalScore, 0);
        EXPECT_TRUE(bp.PropList.empty());
    }
    // Also shows that the late question end did not start the request for a next question.
    EXPECT_TRUE(sent.empty()) << sent.front().method;
    EXPECT_EQ(pkEnds, 0);
    EXPECT_EQ(battle->mModel->topicCount, 0);
}

TEST_F(BattleFlowTest, CountDownShowsEverySecondDownToZeroAndWarnsOnceAtTwo) {
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    // Starts with the text on screen once the answers are up; the loop then adds each text that
    // differs from the last.
    std::vector<std::string> shown{TextOf(view->txt_time)};
    // Steps of 0.05 s are fine enough that no second is skipped, and the limit of 400 frames, 20 s
    // in all, ends the loop even if the count-down never does.
    for (int i = 0; i < 400 && view->topicTime > 0; ++i) {
        Frames(1, 0.05f);
        if (TextOf(view->txt_time) != shown.back()) shown.push_back(TextOf(view->txt_time));
    }
    Frames(20, 0.05f);  // the timer stays; nothing more happens
    const std::vector<std::string> want{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
    EXPECT_EQ(shown, want);
    EXPECT_EQ(TextOf(view->txt_time), "0");
    // The warning stays at one play although many frames pass below two seconds.
    EXPECT_EQ(Plays("questiondowntime"), 1);
    EXPECT_LE(view->sli_Slider_time->Get<Slider>()->value(), 0.01f);
    // Answers stay possible until the server ends the question.
    view->answerItems[1]->item_btn->Get<Button>()->Click();
    EXPECT_EQ(Sent(PkServerConst::finisheQuestion).size(), 1u);
}

TEST_F(BattleFlowTest, EachMediaKindShowsItsContentAndMissingMediaStayPlayable) {
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    auto* video = view->raw_topic_video->Get<VideoSurface>();
    auto* gif = view->raw_topic_content->Get<GifPlayer>();
    auto* sound = view->scr_music->Get<AudioSource>();
    auto* picture = view->img_topic_content->Get<Image>();
    const struct {
        int question;
        const char* what;
        bool upText, middleText, videoPlays, gifShown, soundStrip, pictureShown;
        const char* media;  // clip, file or sprite the kind should use ("" for none)
    } cases[] = {
        {1, "text", true, false, false, false, false, false, ""},
        {2, "video", false, true, true, false, false, false, "Video/quiz"},
        {3, "missing video", false, true, false, false, false, false, ""},
        {7, "video name leaving its folder", false, true, false, false, false, false, ""},
        {4, "animated picture", false, true, false, true, false, false, "Gif/anim.gif"},
        {8, "sound", false, true, false, false, true, false, "Audio/question/q_drum"},
        {5, "missing sound", false, true, false, false, true, false, "Audio/question/q_none"},
        {9, "picture", false, true, false, false, false, true, "Texture/Topic/q_img1"},
        {6, "missing picture", false, true, false, false, false, true, ""},
    };
    // The battle opened with mark 1. Each push takes the next number, so even question 1, shown a
    // second time, counts as a new question.
    int mark = 1;
    for (const auto& c : cases) {
        Push(EventDef::IssuedQuestion, {}, {}, c.question, ++mark);
        // One frame is enough to bring up the banner but not the answers, so both phases can be
        // checked.
        Frames(1);
        EXPECT_TRUE(view->trs_nextquestion->activeSelf()) << c.what << ": the banner announces it";
        ASSERT_TRUE(AnswersUp()) << c.what;
        Frames(12);  // slides done
        EXPECT_FALSE(view->trs_nextquestion->activeSelf())
            << c.what << ": the banner leaves the question in view";
        EXPECT_EQ(view->txt_topic_text_up->activeSelf(), c.upText) << c.what;
        EXPECT_EQ(view->txt_topic_text_midd->activeSelf(), c.middleText) << c.what;
        const std::string question = StrUtils::GetStr(1001);
        EXPECT_EQ(TextOf(c.upText ? view->txt_topic_text_up : view->txt_topic_text_midd), question) << c.what;
        EXPECT_EQ(video->isPlaying(), c.videoPlays) << c.what;
        EXPECT_EQ(view->raw_topic_video->activeSelf(), c.videoPlays) << c.what;
        // This panel is shown by moving it to the origin instead of activating it, so its position
        // is what tells whether it is in view.
        const Vec2 gifAt = view->raw_topic_content->localPosition;
        EXPECT_EQ(gifAt == (Vec2{0, 0}), c.gifShown) << c.what;
        EXPECT_EQ(gif->isPlaying(), c.gifShown) << c.what;
        EXPECT_EQ(view->scr_music->activeSelf(), c.soundStrip) << c.what;
        EXPECT_EQ(view->img_topic_content->activeSelf(), c.pictureShown) << c.what;
        // Reads the media name from whichever player the row expects to be in use. A missing sound
        // still has its clip name set, while a missing picture has an empty sprite.
        const std::string media = c.videoPlays     ? video->clip
                                  : c.gifShown     ? gif->file
                                  : c.soundStrip   ? sound->clip()
                                  : c.pictureShown ? picture->sprite
                                                   : std::string();
        EXPECT_EQ(media, c.media) << c.what;
        // Question text at the top pushes the image area down to -225; with the text in the middle
        // it sits at -135.
        EXPECT_EQ(view->img_topic_image_midd->localPosition.y, c.upText ? -225.0f : -135.0f) << c.what;
        // Every question can be answered, whatever became of its media.
        sent.clear();
        // The second button is the right answer for every question, so the call must carry the
        // question's id and true.
        view->answerItems[1]->item_btn->Get<Button>()->Click();
        ASSERT_EQ(Sent(PkServerConst::finisheQuestion).size(), 1u) << c.what;
        const SentCall call = Sent(PkServerConst::finisheQuestion)[0];
        EXPECT_EQ(call.args[1].Get<std::int32_t>(), c.question) << c.what;
        EXPECT_TRUE(call.args[2].Get<bool>()) << c.what;
    }
    // Nine pushed questions plus the one the battle opened with.
    EXPECT_EQ(battle->mModel->topicCount, 10);
    EXPECT_EQ(TextOf(view->txt_question_count), "Question 10");
}

TEST_F(BattleFlowTest, AnswerColoursAndTheRightAnswerAtQuestionEnd) {
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    // The fourth button is a wrong choice and the second the right one; the text check below
    // confirms that buttons follow the order of the options.
    AnswerItem& wrong = *view->answerItems[3];
    AnswerItem& right = *view->answerItems[1];
    EXPECT_EQ(TextOf(wrong.con_text), StrUtils::GetStr(2004));
    wrong.item_btn->Get<Button>()->Click();
    EXPECT_EQ(wrong.currentState, AnswerState::error);
    ExpectColour(wrong.entity, "#B84F54", "wrong background");
    ExpectColour(wrong.item_btn, "#F7696F", "wrong button");
    EXPECT_TRUE(wrong.img_cuohao->activeSelf());
    EXPECT_FALSE(wrong.img_duihao->activeSelf());
    EXPECT_EQ(Engine::Ins().vibrateCount() > 0, true);
    // One answer locks all four buttons and the prop button, so the question cannot be answered
    // twice.
    for (auto& a : view->answerItems) EXPECT_FALSE(a->item_btn->Get<Button>()->interactable);
    EXPECT_FALSE(view->btn_prop1->Get<Button>()->interactable);
    ASSERT_EQ(Sent(PkServerConst::finisheQuestion).size(), 1u);
    // The arguments are the player, the question id and whether the answer was right.
    const SentCall call = Sent(PkServerConst::finisheQuestion)[0];
    EXPECT_EQ(call.args[0].Get<std::int32_t>(), kUid);
    EXPECT_EQ(call.args[1].Get<std::int32_t>(), 1);
    EXPECT_FALSE(call.args[2].Get<bool>());

    // Until the server ends the question only the chosen button is marked; the end reveals the
    // right one.
    Push(EventDef::questionEnd);
    Frames(1);
    EXPECT_EQ(right.currentState, AnswerState::correct);
    ExpectColour(right.entity, "#4C9F43", "right background");
    ExpectColour(right.item_btn, "#84EF79", "right button");
    EXPECT_TRUE(right.img_duihao->activeSelf());
    EXPECT_EQ(wrong.currentState, AnswerState::error) << "the wrong choice stays marked";

    // The next question brings fresh buttons.
    Push(EventDef::IssuedQuestion, {}, {}, 1, 2);
    // The same question id under a new mark still resets the buttons, so colours and locks do not
    // carry over.
    ASSERT_TRUE(AnswersUp());
    for (auto& a : view->answerItems) {
        EXPECT_EQ(a->currentState, AnswerState::normal);
        EXPECT_TRUE(a->item_btn->Get<Button>()->interactable);
    }
    EXPECT_TRUE(view->btn_prop1->Get<Button>()->interactable);
}

TEST_F(BattleFlowTest, PropsFireOncePerBattleAndOnlyFromStock) {
    Player& self = PlayerManager::Ins().GetPlayer();
    // Buttons and prop ids differ in order: the first button fires prop 2, the second prop 1 and
    // the third prop 3. Hence the first shows a stock of 1 and the second 0.
    self.propList = std::vector<PropReceiveInfo>{Prop(2, 1), Prop(3, 1)};  // none of prop 1
    OpenBattle({Rival(8, "r")}, 1);
    EXPECT_EQ(TextOf(view->txt_prop1), "1");
    EXPECT_EQ(TextOf(view->txt_prop2), "0");
    ASSERT_TRUE(AnswersUp());
    const int analyticsBefore = AnalyticsCount(KochavaConst::UserProp);

    view->btn_prop1->Get<Button>()->Click();  // prop 2
    // The second click on a prop already used sends nothing and only raises a message.
    view->btn_prop1->Get<Button>()->Click();
    view->btn_prop2->Get<Button>()->Click();  // prop 1: none held
    Frames(1);
    ASSERT_EQ(Sent(PkServerConst::fireProp).size(), 1u);
    EXPECT_EQ(Ints(Sent(PkServerConst::fireProp)[0]), (std::vector<std::int32_t>{kUid, 2}));
    // Analytics counts all three clicks, including the two that were refused.
    EXPECT_EQ(AnalyticsCount(KochavaConst::UserProp) - analyticsBefore, 3);
    // In click order: text 67 answers the repeated use, and text 66 the prop that is not held.
    EXPECT_EQ(floatingTexts, (std::vector<std::string>{StrUtils::GetStr(67), StrUtils::GetStr(66)}));

    // The sure answer answers right at once, and only once.
    view->btn_prop3->Get<Button>()->Click();
    ASSERT_EQ(Sent(PkServerConst::fireProp).size(), 2u);
    // Firing this prop sends two calls, the prop itself and a right answer on the player's behalf.
    ASSERT_EQ(Sent(PkServerConst::finisheQuestion).size(), 1u);
    EXPECT_TRUE(Sent(PkServerConst::finisheQuestion)[0].args[2].Get<bool>());
    EXPECT_EQ(view->answerItems[1]->currentState, AnswerState::correct);
    // The question already counts as answered, so this click must not send a second answer.
    view->answerItems[0]->item_btn->Get<Button>()->Click();
    EXPECT_EQ(Sent(PkServerConst::finisheQuestion).size(), 1u);
}

TEST_F(BattleFlowTest, SureAnswerAfterAnsweringKeepsTheProp) {
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    // The first button is wrong, so the single answer sent carries false, and the prop fired
    // afterwards can neither replace it nor be spent.
    view->answerItems[0]->item_btn->Get<Button>()->Click();
    view->btn_prop3->Get<Button>()->Click();
    EXPECT_TRUE(Sent(PkServerConst::fireProp).empty());
    EXPECT_EQ(Sent(PkServerConst::finisheQuestion).size(), 1u);
    EXPECT_FALSE(Sent(PkServerConst::finisheQuestion)[0].args[2].Get<bool>());
}

TEST_F(BattleFlowTest, ResultsReorderTheScoreRowsAndEchoedPropsCount) {
    OpenBattle({Rival(8, "r8"), Rival(9, "r9")}, 1);
    ASSERT_TRUE(AnswersUp());
    // Reads the names in child order and skips inactive rows, which are spare ones not in use.
    auto rowOrder = [this] {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < view->trs_rival_list->ChildCount(); ++i) {
            Node* c = view->trs_rival_list->Child(i);
            if (c->activeSelf()) names.push_back(TextOf(ObjUtils::FindChild(c, "txt_rival_name")));
        }
        return names;
    };
    EXPECT_EQ(rowOrder(), (std::vector<std::string>{"r8", "r9", "me"}));
    // The double has to arrive before the player's own result, since it changes what that result
    // earns.
    Push(EventDef::UseProp, {}, {}, kUid, 2);                      // the local player's double, echoed
    Push(EventDef::AnswerResult, true, std::int32_t{9}, 1, 1);     // r9 first: 100
    Push(EventDef::AnswerResult, true, std::int32_t{kUid}, 1, 2);  // me second: 90 x 2
    Frames(1);
    // 90 doubled is 180, which beats the 100 of r9 although that player answered first; r8 has
    // nothing and drops to the end.
    EXPECT_EQ(rowOrder(), (std::vector<std::string>{"me", "r9", "r8"}));
    // The first active child is the row of the leader, who here is also the local player, so both
    // the crown and the own-row mark must show.
    Node* top = nullptr;
    for (std::size_t i = 0; i < view->trs_rival_list->ChildCount() && !top; ++i)
        if (view->trs_rival_list->Child(i)->activeSelf()) top = view->trs_rival_list->Child(i);
    EXPECT_EQ(TextOf(ObjUtils::FindChild(top, "txt_rival_score")), "180");
    EXPECT_TRUE(ObjUtils::FindChild(top, "img_huangguan")->activeSelf());
    EXPECT_TRUE(ObjUtils::FindChild(top, "img_self")->activeSelf());
    ExpectColour(ObjUtils::FindChild(top, "img_item_bg"), "#FE4B53", "first place row");
    // Rows stand left to right in score order.
    std::vector<float> xs;
    for (std::size_t i = 0; i < view->trs_rival_list->ChildCount(); ++i)
        if (view->trs_rival_list->Child(i)->activeSelf())
            xs.push_back(view->trs_rival_list->Child(i)->localPosition.x);
    // Child order and position on screen are separate things, so the positions get a check of
    // their own.
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

TEST_F(BattleFlowTest, PropsFiredTogetherFlyOneBehindAnother) {
    OpenBattle({Rival(8, "r8"), Rival(9, "r9")}, 1);
    Push(EventDef::UseProp, {}, {}, 8, 1);
    Push(EventDef::UseProp, {}, {}, 9, 2);
    Push(EventDef::UseProp, {}, {}, 99, 2);  // nobody of this battle: no barrage
    Push(EventDef::UseProp, {}, {}, kUid, 3);
    // A frame of zero length delivers the pushes without moving anything, which leaves the exact
    // starting positions to compare.
    Engine::Ins().RunFrame(0);  // dispatch only: the rows have not moved yet
    ASSERT_EQ(view->barrageItems.size(), 3u);
    // Each row starts 280 further left than the one before: -163, -443, -723. The push for player
    // 99 takes no place in the queue.
    const float want[] = {-163, -443, -723};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(view->barrageItems[i]->isShow);
        EXPECT_NEAR(CanvasPosition(view->barrageItems[i]->entity).x, want[i], 0.01f) << i;
    }
    EXPECT_EQ(TextOf(view->barrageItems[1]->txt_barage), "r9");
    EXPECT_EQ(view->barrageItems[2]->img_barage_prop->Get<Image>()->sprite, "Texture/prop/p3");
    // They fly right, drawn only while wholly on the screen, and leave at its right edge; a
    // hidden row is reused.
    bool allInside = true;
    bool thirdSeen = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The loop runs once per frame and looks only at visible rows. The screen spans -540
            // to 540, so both edges of a row, its centre plus and minus half its width, must lie
            // within that.
            for (auto& b : view->barrageItems) {
                if (!b->entity->IsVisible()) continue;
                const float x = CanvasPosition(b->entity).x, half = b->entity->size.x / 2;
                allInside = allInside && x - half >= -540 && x + half <= 540;
            }
            // Without this flag a row that was never drawn would pass the edge check unnoticed.
            thirdSeen = thirdSeen || view->barrageItems[2]->entity->IsVisible();
            // The third row started furthest back, so once it has left the flight is over.
            return !view->barrageItems[2]->isShow;
        },
        30, 1.0f / 60));
    EXPECT_TRUE(allInside);
    EXPECT_TRUE(thirdSeen) << "the last one in the queue is shown too";
    Push(EventDef::UseProp, {}, {}, 8, 2);
    Engine::Ins().RunFrame(0);
    // Still three rows: the new barrage took a hidden one instead of creating a fourth.
    EXPECT_EQ(view->barrageItems.size(), 3u);
}

TEST_F(BattleFlowTest, MissedQuestionAsksForTheNextOrEndsAfterTheTenth) {
    // The last argument is the mark of the opening question, 3, so the question to ask for after
    // it is 4.
    OpenBattle({Rival(8, "r")}, 1, 3);
    ASSERT_TRUE(AnswersUp());
    Push(EventDef::questionEnd);
    ASSERT_TRUE(RunUntil([this] { return !Sent(PkServerConst::getQuestionByIndex).empty(); }, 6, 0.1f));
    EXPECT_EQ(Ints(Sent(PkServerConst::getQuestionByIndex)[0]), (std::vector<std::int32_t>{kUid, 4}));
    // Another 10 s pass without a further question, to show that the request is not repeated.
    Frames(100, 0.1f);
    EXPECT_EQ(Sent(PkServerConst::getQuestionByIndex).size(), 1u) << "asked once per question end";

    // A question in time cancels the ask.
    Push(EventDef::questionEnd);
    // One second is shorter than the wait, so the question pushed next still arrives in time.
    Frames(10, 0.1f);
    Push(EventDef::IssuedQuestion, {}, {}, 1, 4);
    Frames(60, 0.1f);
    EXPECT_EQ(Sent(PkServerConst::getQuestionByIndex).size(), 1u);

    // Fills the battle up to its tenth question, since the count decides whether a question end
    // leads to another request or to the end of the battle.
    for (int mark = 5; battle->mModel->topicCount < 10; ++mark) {
        Push(EventDef::IssuedQuestion, {}, {}, 1, mark);
        Frames(1);
    }
    Push(EventDef::questionEnd);
    // After the tenth question the same wait ends the battle, and the number of requests stays at
    // 1.
    ASSERT_TRUE(RunUntil([this] { return pkEnds == 1; }, 6, 0.1f));
    EXPECT_EQ(Sent(PkServerConst::getQuestionByIndex).size(), 1u);
    EXPECT_EQ(battle->mModel->topicCount, 0) << "the battle's own end resets the count";
}

TEST_F(BattleFlowTest, UnknownQuestionShowsNoCountDownAndKeepsLastAnswers) {
    OpenBattle({Rival(8, "r")}, 1);
    ASSERT_TRUE(AnswersUp());
    // Answers the known question first, so the single answer counted at the end is this one.
    view->answerItems[0]->item_btn->Get<Button>()->Click();
    // No question with id 4242 is loaded.
    Push(EventDef::IssuedQuestion, {}, {}, 4242, 2);
    // Enough frames for the banner to pass, after which a known question would have started its
    // count-down.
    Frames(40);
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::TopicCountdown), nullptr);
    view->btn_prop3->Get<Button>()->Click();  // nothing on screen can be the right answer
    EXPECT_EQ(Sent(PkServerConst::finisheQuestion).size(), 1u);
}

}  // namespace

namespace {

TEST_F(BattleFlowTest, OpeningTurnsTheMatchingStateIntoItsBattleState) {
    const struct {
        PlayerState before;
        // The type of this argument depends on the state: a number is a room level, a text a room
        // id. In the Test state the number is ignored and the level stays 0.
        std::any third;
        PlayerState after;
        int roomLevel;
        const char* roomid;
    } cases[] = {
        {PlayerState::randommatch, 3, PlayerState::mathBattle, 3, ""},
        {PlayerState::friendsMatch, std::string("R-17"), PlayerState::friendsBattle, 0, "R-17"},
        {PlayerState::Test, 2, PlayerState::Test, 0, ""},
    };
    for (const auto& c : cases) {
        UIbattleModel* m = battle->mModel;
        // The model is shared by all rows, so values of the row before must not remain.
        m->roomLevel = 0;
        m->roomid.clear();
        Player& self = PlayerManager::Ins().GetPlayer();
        self.currentState = c.before;
        // The arguments are the players with the local one last, the question id, the level or
        // room, and the mark.
        ViewManager::Ins().open(ViewDef::Battle, {std::vector<Player>{Rival(8, "r"), self}, 1, c.third, 1});
        EXPECT_EQ(self.currentState, c.after) << PlayerStateName(c.before);
        EXPECT_EQ(m->roomLevel, c.roomLevel) << PlayerStateName(c.before);
        EXPECT_EQ(m->roomid, c.roomid) << PlayerStateName(c.before);
        // A count of 1 in every row also shows that closing the previous battle reset it.
        EXPECT_EQ(m->topicCount, 1) << PlayerStateName(c.before);
        ASSERT_TRUE(AnswersUp()) << PlayerStateName(c.before);
        ViewManager::Ins().close(ViewDef::Battle);
    }
}

}  // namespace

namespace {

TEST_F(BattleFlowTest, ClosingStopsMediaAndTimersEvenDuringTheBanner) {
    OpenBattle({Rival(8, "r")}, 2);  // a video question
    ASSERT_TRUE(AnswersUp());
    ASSERT_TRUE(view->raw_topic_video->Get<VideoSurface>()->isPlaying());
    // Closes the view directly, without Leave or the prompt, so the clean-up must hang on closing
    // itself.
    ViewManager::Ins().close(ViewDef::Battle);
    EXPECT_FALSE(view->raw_topic_video->Get<VideoSurface>()->isPlaying());
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::TopicCountdown), nullptr);

    // Closed while a question is announced: its answers and count-down never come.
    OpenBattle({Rival(8, "r")}, 8);  // a sound question
    // A single frame leaves the banner up, with the answers, count-down and sound still to come.
    Frames(1);
    ViewManager::Ins().close(ViewDef::Battle);
    // Runs well past the moment when these would have started, so anything still scheduled at
    // closing would show up in the checks below.
    Frames(40);
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::TopicCountdown), nullptr);
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::MusicEff), nullptr);
    EXPECT_FALSE(view->scr_music->Get<AudioSource>()->isPlaying());
}

}  // namespace
