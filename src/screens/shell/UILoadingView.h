#pragma once
// The loading overlay's view; Main.ShowLoading instantiates the same template for start-up.
// Main thread only. Built once at start-up by UILoadingController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UILoadingView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* raw_effect = nullptr;
    Node* img_wait = nullptr;
    Node* txt_wait = nullptr;
    Node* txt_error = nullptr;
    Node* btn_retry = nullptr;
};
