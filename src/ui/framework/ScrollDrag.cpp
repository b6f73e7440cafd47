/*
 * Finds the target list once, when the drag begins, and sends the rest of the drag there.
 */
#include "ui/framework/ScrollDrag.h"

#include "engine/Ui.h"

void ScrollDrag::OnBeginDrag() {
    if (!enabled || !node()) return;
    target_ = nullptr;
    for (Node* n = node()->parent(); n; n = n->parent()) {
        if (auto* s = n->Get<ScrollRect>()) {
            target_ = s;
            break;
        }
    }
    if (auto* img = node()->Get<Image>()) {
        // The earlier value is kept so that an image that was not hit-testable stays so
        // afterwards.
        restoreRaycast_ = img->raycastTarget;
        img->raycastTarget = false;
    }
    if (target_) target_->BeginDrag();
}

void ScrollDrag::OnDrag(Vec2 delta) {
    if (!enabled || !target_) return;
    target_->Drag(delta);
}

void ScrollDrag::OnEndDrag() {
    // enabled is not tested here: a drag switched off midway must still restore the image and end
    // on its list.
    if (!node()) return;
    if (auto* img = node()->Get<Image>(); img && restoreRaycast_) img->raycastTarget = true;
    restoreRaycast_ = false;
    if (target_) target_->EndDrag();
    target_ = nullptr;
}
