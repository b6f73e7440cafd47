#include "screens/shell/UIBackgroundView.h"

#include <cmath>
#include <numbers>

#include "app/APP.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "ui/framework/ViewManager.h"

namespace {

void PlaceWindow(Node* n, float x, float y) {
    if (!n) return;
    if (auto* raw = n->Get<RawImage>()) raw->uvRect = Rect{x, y, 1, 1};
}

// Turns a sprite by (z of its rotation as a unit quaternion + sign) degrees. For a turn of a
// degrees about the axis facing the viewer that z is sin(a / 2), so the step lies in 0..2
// degrees. The angle is kept within one quaternion period (720 degrees) so that a long run
// neither changes the step nor loses float precision.
void Turn(Node* n, float sign) {
    if (!n) return;
    const double a = n->localRotation;
    const double z = std::sin(a * std::numbers::pi / 360.0);
    n->localRotation = static_cast<float>(std::fmod(a + z + sign, 720.0));
}

}  // namespace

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

    self_ = std::make_shared<UIBackgroundView*>(this);
    APP::Ins().ReUpdate([weak = std::weak_ptr<UIBackgroundView*>(self_)] {
        if (auto self = weak.lock()) (*self)->Animate(Time::deltaTime());
    });
}

void UIBackgroundView::Animate(float dt) {
    ViewManager& vm = ViewManager::Ins();
    if (vm.getView(key) != this || !vm.isShow(key)) return;
    rawversion -= 0.1f * dt;
    // Every window repeats after two texture widths of offset (the slowest layer moves at half
    // speed): folding the offset back keeps float steps exact in a long session, same picture.
    if (rawversion <= -2) rawversion += 2;
    PlaceWindow(raw_star, rawversion, rawversion);
    PlaceWindow(raw_scroll1, 0, -rawversion);
    PlaceWindow(raw_scroll2, 0, rawversion * 0.5f);
    for (Node* s : {Sprite1, Sprite3, Sprite5}) Turn(s, 1);
    for (Node* s : {Sprite2, Sprite4}) Turn(s, -1);
}
