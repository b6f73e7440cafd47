#pragma once
// The item shop: every item with its count, price and description.
// Main thread only. Built once at start-up by UIPropBuyViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIPropBuyView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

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
};
