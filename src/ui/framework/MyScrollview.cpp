#include "ui/framework/MyScrollview.h"

#include "engine/Ui.h"

void MyScrollview::Bind() {
    if (bound_ || !node()) return;
    ScrollRect* scroll = node()->Get<ScrollRect>();
    if (!scroll) return;
    bound_ = true;
    // Look the companion up when called: the ScrollRect may outlive this component.
    scroll->onEndDrag.push_back([owner = node()] {
        if (auto* self = owner->Get<MyScrollview>()) self->OnEndDrag();
    });
}
