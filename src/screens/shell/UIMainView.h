#pragma once
// The main menu, the hub every other screen is reached from: every entry opens its screen by
// ViewDef (the friends' room is created on the game server, which answers by opening it).
// Main thread only. Built once at start-up by UIMainViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIMainView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    // Binds the nodes, sets the captions once and wires the eight entries.
    void initUI() override;

    // Shows or hides the daily-tasks red dot.
    void ShowRed(bool show);

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* trs_fun = nullptr;
    Node* trs_play = nullptr;
    Node* btn_play = nullptr;
    Node* txt_Play = nullptr;
    Node* trs_friends_play = nullptr;
    Node* btn_friends_play = nullptr;
    Node* txt_friends_play = nullptr;
    Node* trs_prop = nullptr;
    Node* btn_prop = nullptr;
    Node* txt_prop = nullptr;
    Node* trs_ranking = nullptr;
    Node* btn_ranking = nullptr;
    Node* txt_ranking = nullptr;
    Node* trs_dailytask = nullptr;
    Node* btn_dailytask = nullptr;
    Node* txt_dailytask = nullptr;
    Node* img_reddot = nullptr;
    Node* trs_friends = nullptr;
    Node* btn_friends = nullptr;
    Node* txt_friends = nullptr;
    Node* trs_settings = nullptr;
    Node* btn_settings = nullptr;
    Node* txt_settings = nullptr;
    Node* trs_more = nullptr;
    Node* btn_more = nullptr;
    Node* txt_more = nullptr;
};
