#include "screens/shell/UIBackgroundView.h"

void UIBackgroundView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    raw_star = Need("raw_star");
    trs_sprites = Need("trs_sprites");
    Sprite1 = Need("Sprite1");
    Sprite2 = Need("Sprite2");
    Sprite3 = Need("Sprite3");
    Sprite4 = Need("Sprite4");
    Sprite5 = Need("Sprite5");
    img_bgmask = Need("img_bgmask");
    raw_scroll2 = Need("raw_scroll2");
    raw_scroll1 = Need("raw_scroll1");
}
