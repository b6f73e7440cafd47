#pragma once
// Short floating messages that rise from the centre of the screen and vanish after a second;
// several rise at once when raised close together. Items are made on demand and reused.
// Main thread only. Built once at start-up by UIFloatingViewController and kept for the whole run.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "screens/shell/TextItem.h"
#include "ui/framework/BaseEuiView.h"

class UIFloatingView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Starts one message rising: the first idle item of the pool, or a new one.
    void ShowFloating(const std::string& text);

    // Named nodes of the template, bound in initUI.
    Node* txt_floating = nullptr;  // the message template, kept hidden

    std::deque<TextItem*> texts;    // idle items, the next one to use first
    std::vector<std::string> strs;  // never filled

    // Every item made so far (idle or rising), in the order made.
    const std::vector<std::shared_ptr<TextItem>>& items() const { return items_; }

  private:
    std::vector<std::shared_ptr<TextItem>> items_;  // owned here; per-frame actions hold them weakly
};
