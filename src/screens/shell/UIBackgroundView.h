#pragma once
// The animated backdrop under every screen once the player is logged in.
// Main thread only. Built once at start-up by UIBackgroundViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIBackgroundView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* raw_star = nullptr;
    Node* trs_sprites = nullptr;
    Node* Sprite1 = nullptr;
    Node* Sprite2 = nullptr;
    Node* Sprite3 = nullptr;
    Node* Sprite4 = nullptr;
    Node* Sprite5 = nullptr;
    Node* img_bgmask = nullptr;
    Node* raw_scroll2 = nullptr;
    Node* raw_scroll1 = nullptr;
};
