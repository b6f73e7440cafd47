/*
 * Creates the ranking view and its model, links them, and on each ranking update refreshes the
 * view.
 */
#include "screens/progression/UIRankingViewController.h"

#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/ViewHelpers.h"

UIRankingViewController::UIRankingViewController() {
    view = CreateView<UIRankingView>(LayoutUI::Main, ViewDef::Ranking);
    mModel = CreateModel<RankingModel>();
    if (view) view->model = mModel;
    RegisterEvent(EventDef::UpdateRank);
}

void UIRankingViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev != EventDef::UpdateRank) return;
    // Stores the address of the player's rankList, not a copy, and must precede UpdateUI, which
    // reads through it.
    mModel->ranks = &ViewHelpers::LocalPlayer().rankList;
    if (view) view->UpdateUI();
}
