#pragma once
// The animated backdrop under every screen once the player is logged in: three endlessly
// scrolling texture layers and five slowly turning sprites.
// Main thread only. Built once at start-up by UIBackgroundViewController and kept for the whole run.
#include <memory>

#include "ui/framework/BaseEuiView.h"

class UIBackgroundView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    // Binds the nodes and registers the per-frame animation with APP.
    void initUI() override;

    // One animation step of `dt` seconds; does nothing while BackGround is not open.
    void Animate(float dt);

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

    float rawversion = 0;  // the scroll offset in texture widths, within (-2, 0]

  private:
    // The per-frame action outlives the view in APP's list; it holds this weakly.
    std::shared_ptr<UIBackgroundView*> self_;
};
