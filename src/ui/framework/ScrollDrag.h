#pragma once
// Put on a draggable entry inside a scroll list: hands begin-drag, drag and end-drag on to
// the nearest ancestor scroll list, and switches off hit-testing of its own image while a drag
// lasts. Main thread only.
#include <memory>

#include "engine/Math.h"
#include "engine/Node.h"

class ScrollRect;

class ScrollDrag : public Component {
  public:
    bool enabled = true;  // switched off by ScrollDragHelper::CleanChildIgnoreComponent

    void OnBeginDrag();
    void OnDrag(Vec2 delta);
    void OnEndDrag();
    // The list the current drag goes to (null outside a drag).
    ScrollRect* target() const { return target_; }

    std::unique_ptr<Component> Clone() const override {
        auto c = std::make_unique<ScrollDrag>();
        c->enabled = enabled;
        return c;
    }

  private:
    ScrollRect* target_ = nullptr;  // borrowed for the drag's duration
    bool restoreRaycast_ = false;
};
