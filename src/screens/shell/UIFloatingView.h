#pragma once
// Short floating messages that rise from the centre of the screen.
// Main thread only. Built once at start-up by UIFloatingViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIFloatingView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* txt_floating = nullptr;
};
