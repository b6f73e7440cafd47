#pragma once
// Companion of a scroll list (a node with a ScrollRect): calls OnEndDragCall whenever the
// user ends a drag on the list. Main thread only.
#include <functional>
#include <memory>

#include "engine/Node.h"

class MyScrollview : public Component {
  public:
    std::function<void()> OnEndDragCall;

    // Hooks the ScrollRect of this node; done on attach, again by hand if the ScrollRect is
    // added later. Idempotent.
    void Bind();
    void OnAttach() override { Bind(); }
    void OnEndDrag() {
        if (OnEndDragCall) OnEndDragCall();
    }
    // The action belongs to the screen that set it; a copied list binds its own.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<MyScrollview>(); }

  private:
    bool bound_ = false;
};
