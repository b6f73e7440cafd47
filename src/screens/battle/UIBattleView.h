#pragma once
// The battle: questions, answers, score rows, props and barrages.
// Main thread only. Built once at start-up by UIBattleViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIBattleView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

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
};
