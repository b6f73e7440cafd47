#include "screens/shell/UISettingView.h"

void UISettingView::initUI() {
    BaseEuiView::initUI();
    btn_bg = Need("btn_bg");
    trs_bg = Need("trs_bg");
    txt_setting_title = Need("txt_setting_title");
    btn_close = Need("btn_close");
    trs_sound = Need("trs_sound");
    txt_sound = Need("txt_sound");
    sli_Slider_sound = Need("sli_Slider_sound");
    btn_Toggle_sound = Need("btn_Toggle_sound");
    img_Checkmark_sound = Need("img_Checkmark_sound");
    img_Background_sound = Need("img_Background_sound");
    trs_music = Need("trs_music");
    txt_music = Need("txt_music");
    btn_Toggle_music = Need("btn_Toggle_music");
    img_Checkmark = Need("img_Checkmark");
    img_Background_music = Need("img_Background_music");
    trs_share = Need("trs_share");
    txt_share = Need("txt_share");
    btn_facebook = Need("btn_facebook");
    btn_twitter = Need("btn_twitter");
}
