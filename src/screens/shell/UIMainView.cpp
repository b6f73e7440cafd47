#include "screens/shell/UIMainView.h"

#include "config/StrUtils.h"
#include "engine/Ui.h"

void UIMainView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    trs_fun = Need("trs_fun");
    trs_play = Need("trs_play");
    btn_play = Need("btn_play");
    txt_Play = Need("txt_Play");
    trs_friends_play = Need("trs_friends_play");
    btn_friends_play = Need("btn_friends_play");
    txt_friends_play = Need("txt_friends_play");
    trs_prop = Need("trs_prop");
    btn_prop = Need("btn_prop");
    txt_prop = Need("txt_prop");
    trs_ranking = Need("trs_ranking");
    btn_ranking = Need("btn_ranking");
    txt_ranking = Need("txt_ranking");
    trs_dailytask = Need("trs_dailytask");
    btn_dailytask = Need("btn_dailytask");
    txt_dailytask = Need("txt_dailytask");
    img_reddot = Need("img_reddot");
    trs_friends = Need("trs_friends");
    btn_friends = Need("btn_friends");
    txt_friends = Need("txt_friends");
    trs_settings = Need("trs_settings");
    btn_settings = Need("btn_settings");
    txt_settings = Need("txt_settings");
    trs_more = Need("trs_more");
    btn_more = Need("btn_more");
    txt_more = Need("txt_more");

    // Captions are set once, in the start-up language.
    const struct {
        Node* label;
        int textId;
    } captions[] = {{txt_Play, 1},      {txt_friends_play, 2}, {txt_prop, 3},     {txt_ranking, 4},
                    {txt_dailytask, 5}, {txt_friends, 6},      {txt_settings, 7}, {txt_more, 8}};
    for (const auto& c : captions)
        if (c.label)
            if (Text* t = c.label->Get<Text>()) t->text = StrUtils::GetStr(c.textId);
}
