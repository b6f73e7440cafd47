#pragma once
// The item shop: every item with its count, price and description; buying one at a time.
// Main thread only. Built once at start-up by UIPropBuyViewController and kept for the whole run.
#include <cstdint>
#include <memory>
#include <vector>

#include "screens/progression/propItem.h"
#include "ui/framework/BaseEuiView.h"

class UIPropBuyView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;
    void open(const ViewParams& args) override;
    void close(const ViewParams& args) override;

    // Refreshes every entry from the item table and the local player's counts; `buyid` names
    // a purchase to show in the item panel, -1 none.
    void UpdateUI(std::int32_t buyid);

    // Named nodes of the template, bound in initUI.
    Node* btn_back = nullptr;
    Node* trs_buylist = nullptr;
    Node* trs_ScrollView = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_propItem = nullptr;
    Node* trs_miaoshu = nullptr;
    Node* txt_miaoshu_name = nullptr;
    Node* img_miaoshu_bg_effect = nullptr;
    Node* img_miaoshu_icon = nullptr;
    Node* txt_miaoshu = nullptr;
    Node* btn_bg_back_miaoshu = nullptr;
    Node* btn_miaoshu_back = nullptr;

    std::vector<std::unique_ptr<propItem>> props;  // entries made so far, reused in order
    std::size_t count = 0;                         // next entry during a refresh; 0 between

  private:
    void CloseItemPanel();
};
