/*
 * Shows the daily tasks as a list of rows and closes from either the close button or the
 * background. UpdateUI reads the model's task list and reuses its rows.
 */
#include "screens/progression/UIdailytaskView.h"

#include "config/StrUtils.h"
#include "screens/progression/DailyTaskModel.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

void UIdailytaskView::initUI() {
    BaseEuiView::initUI();
    trs_bg = Need("trs_bg");
    txt_title = Need("txt_title");
    btn_close = Need("btn_close");
    trs_list = Need("trs_list");
    trs_dailytaskItem = Need("trs_dailytaskItem");
    btn_bg = Need("btn_bg");

    SetText(txt_title, StrUtils::GetStr(5));
    Show(trs_dailytaskItem, false);
    OnClick(btn_close, [this] { onClose(); });
    OnClick(btn_bg, [this] { onClose(); });
}

// The click sound sits here rather than in the tap handlers, so it accompanies every close.
void UIdailytaskView::close(const ViewParams& args) {
    BaseEuiView::close(args);
    ClickSound();
}

void UIdailytaskView::UpdateUI() {
    if (!model || !model->tasks || !*model->tasks) return;
    const std::vector<MissionListReceiveInfo>& tasks = **model->tasks;
    Show(trs_dailytaskItem, false);
    // Hides old rows first: going from 5 tasks to 3, rows 3 and 4 are kept for reuse but stay out
    // of sight.
    for (auto& item : items) Show(item->entity, false);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (i >= items.size()) {
            Node* copy = CopyRow(trs_dailytaskItem, trs_list, items.size());
            // If a row cannot be copied, the rows already filled remain and the refresh ends.
            if (!copy) return;
            items.push_back(std::make_unique<TaskItem>(copy, trs_list));
        }
        PlaceRow(trs_list, items[i]->entity, i, 1, 20);
        items[i]->UpdateUI(tasks[i]);
    }
}
