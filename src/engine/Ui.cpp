#include "engine/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

bool Button::Click() {
    if (!interactable || !node() || !node()->IsVisible()) return false;
    // A listener may add or remove listeners, or destroy this button's node: run a copy.
    std::vector<Listener> run = listeners_;
    for (auto& l : run)
        if (l) l();
    return true;
}

void Slider::SetValue(float v, bool notify) {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (v == value_) return;
    value_ = v;
    if (notify && onValueChanged) onValueChanged(value_);
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    if (notify && onValueChanged) onValueChanged(isOn_);
}

bool Toggle::Click() {
    if (!interactable || !node() || !node()->IsVisible()) return false;
    SetIsOn(!isOn_);
    return true;
}

// ---- ScrollRect
//
// Positions are the content's centre relative to the viewport's centre, in viewport units.
// "top" (normalized 1) shows the content's upper edge at the viewport's upper edge; "bottom"
// (normalized 0) its lower edge at the viewport's lower edge. A content shorter than the
// viewport rests at the top.

namespace {

struct Axis {
    float pos = 0;     // content centre relative to viewport centre
    float top = 0;     // position at normalized 1
    float bottom = 0;  // position at normalized 0
    float view = 0;    // viewport height
    float height = 0;  // content height in viewport units
};

Axis VerticalAxis(const Node* viewport, const Node* content) {
    Axis a;
    float vs = viewport->WorldScale().y;
    if (vs == 0) vs = 1;
    float h = content->EffectiveSize().y * content->WorldScale().y / vs;
    a.view = viewport->EffectiveSize().y;
    a.height = h;
    a.pos = (content->WorldPosition().y - viewport->WorldPosition().y) / vs;
    a.top = a.view / 2 - h / 2;
    a.bottom = h > a.view ? h / 2 - a.view / 2 : a.top;
    return a;
}

// Moves the content so that its relative position changes by `delta` viewport units.
void ShiftContent(const Node* viewport, Node* content, Vec2 delta) {
    Vec2 vs = viewport->WorldScale();
    Vec2 ps = content->parent() ? content->parent()->WorldScale() : Vec2{1, 1};
    if (ps.x == 0) ps.x = 1;
    if (ps.y == 0) ps.y = 1;
    content->localPosition.x += delta.x * vs.x / ps.x;
    content->localPosition.y += delta.y * vs.y / ps.y;
}

// Elastic give beyond the scroll range, as touch lists do: the further out, the stiffer.
float Rubber(float over, float view) {
    if (view <= 0) return over;
    float mag = (1 - 1 / (std::fabs(over) * 0.55f / view + 1)) * view;
    return over < 0 ? -mag : mag;
}

}  // namespace

float ScrollRect::verticalNormalizedPosition() const {
    if (!content || !node()) return 0;
    Axis a = VerticalAxis(node(), content);
    float range = a.bottom - a.top;
    if (range <= 0) {
        // No scroll range: 1 while the content's lower edge hangs below the viewport's.
        return a.pos - a.height / 2 < -a.view / 2 ? 1.0f : 0.0f;
    }
    return (a.bottom - a.pos) / range;
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    if (!content || !node()) return;
    Axis a = VerticalAxis(node(), content);
    float want = a.bottom - std::clamp(v, 0.0f, 1.0f) * (a.bottom - a.top);
    ShiftContent(node(), content, {0, want - a.pos});
}

void ScrollRect::BeginDrag() {
    dragging_ = true;
    rawOffset_ = {0, 0};
    if (content) dragStart_ = content->localPosition;
    auto handlers = onBeginDrag;
    for (auto& h : handlers)
        if (h) h();
}

void ScrollRect::Drag(Vec2 delta) {
    if (!dragging_) BeginDrag();
    if (!vertical) delta.y = 0;
    if (!horizontal) delta.x = 0;
    if (content && node()) {
        // Work from the drag's start so the rubber band does not compound frame by frame.
        content->localPosition = dragStart_;
        rawOffset_.x += delta.x;
        rawOffset_.y += delta.y;
        Axis a = VerticalAxis(node(), content);
        float target = a.pos + rawOffset_.y;
        float lo = std::min(a.top, a.bottom);
        float hi = std::max(a.top, a.bottom);
        float shown = target;
        if (target < lo) shown = lo + Rubber(target - lo, a.view);
        if (target > hi) shown = hi + Rubber(target - hi, a.view);
        ShiftContent(node(), content, {rawOffset_.x, shown - a.pos});
    }
    auto handlers = onDrag;
    for (auto& h : handlers)
        if (h) h(delta);
}

void ScrollRect::EndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    // End-drag handlers see the overshoot (pull to refresh), then the content settles in range.
    auto handlers = onEndDrag;
    for (auto& h : handlers)
        if (h) h();
    if (content && node()) {
        Axis a = VerticalAxis(node(), content);
        float lo = std::min(a.top, a.bottom);
        float hi = std::max(a.top, a.bottom);
        float settled = std::clamp(a.pos, lo, hi);
        ShiftContent(node(), content, {0, settled - a.pos});
    }
}

std::unique_ptr<Component> ScrollRect::Clone() const {
    auto s = std::make_unique<ScrollRect>();
    s->content = content;  // Node::Clone rebinds it to the copied subtree
    s->vertical = vertical;
    s->horizontal = horizontal;
    return s;
}
