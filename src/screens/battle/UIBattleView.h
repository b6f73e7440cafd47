#pragma once
// The battle: questions, answers, score rows, props and barrages.
// Main thread only. Built once at start-up by UIBattleViewController and kept for the whole run.
//
// Opened with [std::vector<Player> players, int question id, int room level (random battle) or
// std::string room id (friends' battle), int question mark].
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/TimerManager.h"
#include "screens/battle/AnswerItem.h"
#include "screens/battle/BarrageItem.h"
#include "screens/battle/ScoreItem.h"
#include "ui/framework/BaseEuiView.h"

class UIbattleModel;

// Media kind of a question (its `showtype`).
enum class BattleType : std::int32_t { text = 1, image = 2, video = 3, gif = 4, sound = 5 };

class UIBattleView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;
    ~UIBattleView() override;

    void initUI() override;
    void open(const ViewParams& args) override;
    void close(const ViewParams& args) override;

    // ---- the flow (the controller calls these for its events)
    // Shows a question: banner for a second, then answers, media and the count-down.
    void SetTopic(std::int32_t id, std::int32_t mark);
    void OnAnswerResult(bool right, std::int32_t playerId, std::int32_t questionId, std::int32_t rank);
    void OnUseProp(std::int32_t playerId, std::int32_t propId);
    void OnQuestionEnd();
    // The battle is over for this client (PKEnd or leaving): no more missed-question asks.
    void EndBattle();

    // ---- steps, public for the tests that drive them
    void CountdownTick();
    void MissedQuestionTick();
    void OnAnswer(AnswerItem& item);
    void OnPropClick(std::int32_t propId);
    void OnBackClick();
    void Leave();
    // Rows in score order after a result.
    void SortItem();
    void UpdatePropCounts();
    UIbattleModel* Model() const;

    // Named nodes of the template, bound in initUI.
    Node* btn_back = nullptr;
    Node* trs_time = nullptr;
    Node* txt_time = nullptr;
    Node* sli_Slider_time = nullptr;
    Node* sli_Slider_time1 = nullptr;
    Node* trs_rival_list = nullptr;
    Node* trs_rival_item = nullptr;
    Node* trs_topic = nullptr;
    Node* img_topic_img = nullptr;
    Node* raw_topic_content = nullptr;
    Node* img_topic_content = nullptr;
    Node* raw_topic_video = nullptr;
    Node* scr_music = nullptr;
    Node* trs_music_Viewport = nullptr;
    Node* trs_music_Content = nullptr;
    Node* txt_topic_text_midd = nullptr;
    Node* txt_topic_text_up = nullptr;
    Node* img_topic_image_midd = nullptr;
    Node* trs_nextquestion = nullptr;
    Node* txt_question_count = nullptr;
    Node* txt_question_type = nullptr;
    Node* trs_Barrage_panle = nullptr;
    Node* trs_barage = nullptr;
    Node* trs_area_list = nullptr;
    Node* trs_area_item = nullptr;
    Node* trs_prop = nullptr;
    Node* trs_prop_panle = nullptr;
    Node* btn_prop1 = nullptr;
    Node* txt_prop1 = nullptr;
    Node* btn_prop2 = nullptr;
    Node* txt_prop2 = nullptr;
    Node* btn_prop3 = nullptr;
    Node* txt_prop3 = nullptr;

    float topicTime = 0;    // seconds left on the question
    bool isplay = false;    // whether the two-second warning has sounded for this question
    int count = 0;          // barrage rows on screen when the last one started
    float musicScroll = 0;  // horizontal position of the sound strip, 0..1
    // Whether the local player has answered the question on screen (by a button or a prop).
    bool answered = false;
    std::vector<std::unique_ptr<AnswerItem>> answerItems;
    std::vector<std::unique_ptr<ScoreItem>> scoreItems;
    std::vector<std::unique_ptr<BarrageItem>> barrageItems;
    std::vector<Node*> points;  // every node under the barrage panel, the panel included

  private:
    void HideContent();
    void ShowAnswers(std::int32_t id);
    void UpdateContent();
    void BuildScoreList();
    void LayoutScoreRows();
    void ShowBarrage(const Player& player, std::int32_t propId);
    void StopMedia();
    void MusicTick();
    void SetMusicScroll(float h);
    AnswerItem* AnswerAt(int index);
    void SetPropButtons(bool enabled);
    // Runs fn with this view while it still exists (timers and completions outlive nothing).
    template <class Fn>
    auto Weak(Fn fn) {
        return [weak = std::weak_ptr<UIBattleView*>(self_), fn] {
            if (auto self = weak.lock()) fn(**self);
        };
    }

    // Runs fn(view, file) while this view exists and still shows question `id` (a fetch for a
    // question that has gone by plays nothing).
    template <class Fn>
    auto OnSameQuestion(std::int32_t id, Fn fn) {
        return [weak = std::weak_ptr<UIBattleView*>(self_), id, fn](const std::string& file) {
            if (auto self = weak.lock())
                if ((*self)->ShowsQuestion(id)) fn(**self, file);
        };
    }
    bool ShowsQuestion(std::int32_t id);

    std::shared_ptr<UIBattleView*> self_;
    TimerManager::TimerPtr bannerTimer_;
};
