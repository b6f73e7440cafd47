#pragma once
// The friends list with online states.
// Main thread only. Built once at start-up by UIFriendsListViewController and kept for the whole run.
#include <memory>
#include <vector>

#include "screens/progression/ConItem.h"
#include "ui/framework/BaseEuiView.h"

class FriendsListModel;

class UIFriendsListView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;
    void open(const ViewParams& args) override;
    void close(const ViewParams& args) override;

    // Rows for the model's friends, in order; the no-friends block when there are none.
    void UpdateUI();
    // End of a drag on the list: a pull down past the top by more than kRefreshPull asks the
    // player service for the friends again.
    void OnListEndDrag();

    // How far (list units) the list must be pulled down past its top to refresh.
    static constexpr float kRefreshPull = 50;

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

    std::vector<std::unique_ptr<ConItem>> cons;  // rows made so far, reused in order
    FriendsListModel* model = nullptr;           // set by the controller

  private:
    float dragTravel_ = 0;    // finger travel of the drag in progress (+ up)
    float dragStartGap_ = 0;  // how far the list was scrolled from its top when the drag began
};
