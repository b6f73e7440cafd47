/*
 * Follows one pointer from press to release and decides whether it clicks, moves a slider or drags
 * a list. Press finds the topmost target and remembers the candidate nodes among it and its
 * ancestors; Move feeds the slider or list, and Release settles the outcome and clears everything.
 * The remembered nodes are borrowed, so they are looked up by address in the current layout before
 * being used.
 */
#include "engine/sdl/PointerInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Ui.h"

namespace {

bool IsTarget(const Node* n) {
    // An Image that is not a raycast target does not rule the node out; one of the controls below
    // still makes it a target.
    if (auto* image = n->Get<Image>(); image && image->raycastTarget) return true;
    return n->Get<Button>() || n->Get<Toggle>() || n->Get<Slider>() || n->Get<ScrollRect>();
}

bool Inside(const LayoutItem& item, float px, float py) {
    if (item.rect.w <= 0 || item.rect.h <= 0) return false;
    // A clipped item can be hit only where its visible part lies, so rows scrolled out of view do
    // not react.
    if (item.clipped && !RectContains(item.clip, px, py)) return false;
    return RectContains(item.rect, px, py);
}

const LayoutItem* FindItem(const std::vector<LayoutItem>& items, const Node* node) {
    if (!node) return nullptr;
    for (const LayoutItem& item : items)
        if (item.node == node) return &item;
    return nullptr;
}

}  // namespace

Node* HitTest(const std::vector<LayoutItem>& items, float px, float py) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (Inside(*it, px, py) && IsTarget(it->node)) return it->node;
    return nullptr;
}

void PointerInput::Reset() {
    pressed_ = dragging_ = false;
    click_ = slider_ = scroll_ = nullptr;
}

void PointerInput::Press(const std::vector<LayoutItem>& items, const CanvasMapping& mapping, float px,
                         float py) {
    (void)mapping;
    Reset();
    pressed_ = true;
    startX_ = lastX_ = px;
    startY_ = lastY_ = py;
    for (Node* n = HitTest(items, px, py); n; n = n->parent()) {
        if (!click_ && (n->Get<Button>() || n->Get<Toggle>())) click_ = n;
        // Slider and list exclude each other, and the one nearest the hit node wins; on a node
        // with both, the slider does. The click candidate is chosen independently.
        if (!slider_ && !scroll_ && n->Get<Slider>()) slider_ = n;
        if (!slider_ && !scroll_ && n->Get<ScrollRect>()) scroll_ = n;
    }
    if (slider_) SetSlider(items, px);
}

void PointerInput::SetSlider(const std::vector<LayoutItem>& items, float px) {
    const LayoutItem* item = FindItem(items, slider_);
    if (!item || item->rect.w <= 0) return;
    auto* slider = slider_->Get<Slider>();
    if (!slider || !slider->interactable) return;
    // Clamping lets the pointer leave the track without passing the ends. For a track at x 100
    // with width 200, px 150 gives 0.25, so a range of 0 to 10 is set to 2.5.
    const float f = std::clamp((px - item->rect.x) / item->rect.w, 0.f, 1.f);
    slider->SetValue(slider->minValue + f * (slider->maxValue - slider->minValue));
}

void PointerInput::Move(const std::vector<LayoutItem>& items, const CanvasMapping& mapping, float px,
                        float py) {
    if (!pressed_) return;
    if (slider_) {
        SetSlider(items, px);
    } else if (scroll_) {
        auto* scroll = FindItem(items, scroll_) ? scroll_->Get<ScrollRect>() : nullptr;
        if (!scroll) {
            // The list went away under the finger: nothing more to drag.
            scroll_ = nullptr;
            dragging_ = false;
        } else {
            // Dividing by the scale makes the threshold independent of output size: at scale 2, 40
            // pixels equal the 20 design units needed.
            if (!dragging_ && std::hypot(px - startX_, py - startY_) / mapping.scale >= kDragThreshold) {
                dragging_ = true;
                scroll->BeginDrag();
                // The move that crossed the threshold counts in full.
                lastX_ = startX_;
                lastY_ = startY_;
            }
            // Pixel y grows downwards while Drag takes upward movement as positive, hence the
            // minus sign: 30 pixels up at scale 2 is +15.
            if (dragging_) scroll->Drag(Vec2{(px - lastX_) / mapping.scale, -(py - lastY_) / mapping.scale});
        }
    }
    lastX_ = px;
    lastY_ = py;
}

void PointerInput::Release(const std::vector<LayoutItem>& items, const CanvasMapping& mapping, float px,
                           float py) {
    if (!pressed_) return;
    // Applies the final position first. This may itself cross the drag threshold, and then the
    // release ends a drag instead of clicking.
    Move(items, mapping, px, py);
    if (dragging_) {
        if (FindItem(items, scroll_))
            if (auto* scroll = scroll_->Get<ScrollRect>()) scroll->EndDrag();
    } else if (const LayoutItem* item = FindItem(items, click_); item && Inside(*item, px, py)) {
        // A release on a node drawn above the button (a popup opened meanwhile) is not a click on it.
        Node* top = HitTest(items, px, py);
        // The topmost node may be a child of the button, such as its label, and still counts as
        // the button.
        if (top && (top == click_ || top->IsDescendantOf(click_))) {
            if (auto* button = click_->Get<Button>())
                button->Click();
            else if (auto* toggle = click_->Get<Toggle>())
                toggle->Click();
        }
    }
    Reset();
}

void PointerInput::Wheel(const std::vector<LayoutItem>& items, float px, float py, float notches) {
    // Ignored during a press, which may have its own drag open on a list.
    if (pressed_ || notches == 0) return;
    for (Node* n = HitTest(items, px, py); n; n = n->parent()) {
        auto* scroll = n->Get<ScrollRect>();
        if (!scroll) continue;
        // Turning the wheel towards the player shows what is further down, as dragging the
        // content up does.
        scroll->BeginDrag();
        // One notch towards the player is -1 and gives +120, the same sign as dragging the content
        // up.
        scroll->Drag(Vec2{0, -notches * kWheelStep});
        scroll->EndDrag();
        return;
    }
}
