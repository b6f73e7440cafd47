/*
 * Shows messages with idle items first, creating a new one only when none is idle.
 */
#include "screens/shell/UIFloatingView.h"

#include "ui/framework/ViewHelpers.h"

void UIFloatingView::initUI() {
    BaseEuiView::initUI();
    txt_floating = Need("txt_floating");
}

void UIFloatingView::ShowFloating(const std::string& text) {
    if (!txt_floating || !Frame()) return;
    ViewHelpers::Show(txt_floating, false);
    TextItem* item = nullptr;
    if (!texts.empty()) {
        item = texts.front();
        texts.pop_front();
    } else {
        items_.push_back(TextItem::Create(txt_floating, Frame()));
        item = items_.back().get();
    }
    // A finished item joins the back of the queue, so the longest idle is reused first.
    item->Floating(text, [this](TextItem* done) { texts.push_back(done); });
}
