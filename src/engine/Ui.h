#pragma once
// Interface components of the node tree. Main thread only.
// Drawing is the window backend's business; these hold the state it draws and the
// behaviour a player can trigger (clicks, drags, slider and toggle changes).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

enum class TextAlign : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
  public:
    std::string text;
    int fontSize = 36;
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Text>(*this); }
};

// A picture (sprite by resource path) tinted by a colour; without a sprite, a filled rectangle.
class Image : public Component {
  public:
    Color color{1, 1, 1, 1};
    std::string sprite;  // resource path under assets/ without extension, or a cached file path
    bool raycastTarget = true;
    // Filled images (slider fills, count-down rings): 0..1 of the width shown.
    float fillAmount = 1;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
};

// A texture shown through a window (uvRect); also the surface of videos and animated pictures.
class RawImage : public Component {
  public:
    Color color{1, 1, 1, 1};
    std::string texture;  // resource path, file path or URL that the media loader resolved
    Rect uvRect{};
    std::unique_ptr<Component> Clone() const override { return std::make_unique<RawImage>(*this); }
};

class Button : public Component {
  public:
    bool interactable = true;
    using Listener = std::function<void()>;
    // Listeners run in the order added; a listener may add or remove listeners.
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    // What a press-and-release inside the button does: runs the listeners when the button is
    // interactable and its node is visible. Returns whether it ran them.
    bool Click();
    // Listeners are not copied: a cloned row binds its own.
    std::unique_ptr<Component> Clone() const override {
        auto b = std::make_unique<Button>();
        b->interactable = interactable;
        return b;
    }

  private:
    std::vector<Listener> listeners_;
};

class Slider : public Component {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;
    float value() const { return value_; }
    // Clamps to [min, max]; notifies the listener when the value changed and notify is set.
    void SetValue(float v, bool notify = true);
    std::function<void(float)> onValueChanged;
    std::unique_ptr<Component> Clone() const override {
        auto s = std::make_unique<Slider>();
        s->minValue = minValue;
        s->maxValue = maxValue;
        s->interactable = interactable;
        s->value_ = value_;
        return s;
    }

  private:
    float value_ = 0;
};

class Toggle : public Component {
  public:
    bool interactable = true;
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on, bool notify = true);
    // A click flips the toggle (when interactable and visible).
    bool Click();
    std::function<void(bool)> onValueChanged;
    std::unique_ptr<Component> Clone() const override {
        auto t = std::make_unique<Toggle>();
        t->interactable = interactable;
        t->isOn_ = isOn_;
        return t;
    }

  private:
    bool isOn_ = false;
};

// A vertical (and optionally horizontal) scroll view. `content` is a descendant whose
// localPosition moves while dragging; the viewport is this node's rectangle.
class ScrollRect : public Component {
  public:
    Node* content = nullptr;  // borrowed; set by the template loader or the view
    bool vertical = true;
    bool horizontal = false;
    // 0 = bottom, 1 = top, computed from the content's position and sizes.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    std::vector<std::function<void()>> onBeginDrag;
    std::vector<std::function<void(Vec2 delta)>> onDrag;
    std::vector<std::function<void()>> onEndDrag;

    void BeginDrag();
    // Moves the content by `delta` design units (clamped so the content stays reachable, with
    // the elastic overshoot a pull-to-refresh needs kept until EndDrag).
    void Drag(Vec2 delta);
    void EndDrag();
    bool dragging() const { return dragging_; }

    std::unique_ptr<Component> Clone() const override;

  private:
    bool dragging_ = false;
    Vec2 dragStart_{0, 0};  // content position when the drag began
    Vec2 rawOffset_{0, 0};  // finger travel since then, before the elastic limit
};
