#pragma once
// The friends list with online states.
// Main thread only. Built once at start-up by UIFriendsListViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIFriendsListView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* trs_list = nullptr;
    Node* trs_list_bg = nullptr;
    Node* scr_ScrollView_list = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_friends_item = nullptr;
    Node* btn_back = nullptr;
    Node* btn_addfriend = nullptr;
    Node* txt_title = nullptr;
    Node* txt_prompt = nullptr;
    Node* trs_donthave = nullptr;
    Node* txt_donthave = nullptr;
    Node* btn_play = nullptr;
};
