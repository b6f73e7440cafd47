#include "screens/progression/UIRankingViewController.h"

UIRankingViewController::UIRankingViewController() {
    view = CreateView<UIRankingView>(LayoutUI::Main, ViewDef::Ranking);
    mModel = CreateModel<RankingModel>();
    RegisterEvent(EventDef::UpdateRank);
}
