#pragma once
// Turns one pointer (mouse or first finger) into clicks, slider changes and scroll drags on the
// laid-out scene, the way a player expects from a touch interface:
// - the topmost node under the point wins (drawing order reversed): a node with an Image that is
//   a raycast target, or with a Button, Toggle, Slider or ScrollRect; nodes under it get nothing;
// - from that node up, the nearest Button or Toggle is clicked when the pointer is released
//   inside it (Button::Click / Toggle::Click check interactable and visible);
// - the nearest Slider takes the press and the drag and sets its value from the pointer's x;
// - the nearest ScrollRect starts a drag once the pointer moved past a small threshold, gets the
//   moves in design units, and EndDrag on release; a drag cancels the click;
// - the wheel scrolls the list under the pointer as a short drag would.
// Points are output pixels. Main thread only.
#include <vector>

#include "engine/sdl/SceneLayout.h"

class Node;

// The topmost hit node at (px, py), or null.
Node* HitTest(const std::vector<LayoutItem>& items, float px, float py);

class PointerInput {
  public:
    void Press(const std::vector<LayoutItem>& items, const CanvasMapping& mapping, float px, float py);
    void Move(const std::vector<LayoutItem>& items, const CanvasMapping& mapping, float px, float py);
    void Release(const std::vector<LayoutItem>& items, const CanvasMapping& mapping, float px, float py);
    bool pressed() const { return pressed_; }
    // The mouse wheel over (px, py): the nearest ScrollRect from the node under the pointer up
    // scrolls as a drag of kWheelStep design units per notch would (`notches` > 0: wheel turned
    // away from the player, towards the top of the list). Ignored while a press is held.
    void Wheel(const std::vector<LayoutItem>& items, float px, float py, float notches);

    // Movement in design units before a press becomes a scroll drag.
    static constexpr float kDragThreshold = 20;
    // Design units one wheel notch scrolls.
    static constexpr float kWheelStep = 120;

  private:
    void SetSlider(const std::vector<LayoutItem>& items, float px);
    void Reset();

    bool pressed_ = false;
    bool dragging_ = false;
    float startX_ = 0, startY_ = 0, lastX_ = 0, lastY_ = 0;
    // Borrowed; checked against the current layout before each use, since a press may outlive the
    // node it started on.
    Node* click_ = nullptr;
    Node* slider_ = nullptr;
    Node* scroll_ = nullptr;
};
