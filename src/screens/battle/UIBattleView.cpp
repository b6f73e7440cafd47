#include "screens/battle/UIBattleView.h"

void UIBattleView::initUI() {
    BaseEuiView::initUI();
    btn_back = Need("btn_back");
    trs_time = Need("trs_time");
    txt_time = Need("txt_time");
    sli_Slider_time = Need("sli_Slider_time");
    sli_Slider_time1 = Need("sli_Slider_time1");
    trs_rival_list = Need("trs_rival_list");
    trs_rival_item = Need("trs_rival_item");
    trs_topic = Need("trs_topic");
    img_topic_img = Need("img_topic_img");
    raw_topic_content = Need("raw_topic_content");
    img_topic_content = Need("img_topic_content");
    raw_topic_video = Need("raw_topic_video");
    scr_music = Need("scr_music");
    trs_music_Viewport = Need("trs_music_Viewport");
    trs_music_Content = Need("trs_music_Content");
    txt_topic_text_midd = Need("txt_topic_text_midd");
    txt_topic_text_up = Need("txt_topic_text_up");
    img_topic_image_midd = Need("img_topic_image_midd");
    trs_nextquestion = Need("trs_nextquestion");
    txt_question_count = Need("txt_question_count");
    txt_question_type = Need("txt_question_type");
    trs_Barrage_panle = Need("trs_Barrage_panle");
    trs_barage = Need("trs_barage");
    trs_area_list = Need("trs_area_list");
    trs_area_item = Need("trs_area_item");
    trs_prop = Need("trs_prop");
    trs_prop_panle = Need("trs_prop_panle");
    btn_prop1 = Need("btn_prop1");
    txt_prop1 = Need("txt_prop1");
    btn_prop2 = Need("btn_prop2");
    txt_prop2 = Need("txt_prop2");
    btn_prop3 = Need("btn_prop3");
    txt_prop3 = Need("txt_prop3");
}
