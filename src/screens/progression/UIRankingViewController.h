#pragma once
// Controller of UIRankingView (RankingUI): builds the view under ViewDef::Ranking, layer Main, owns
// RankingModel, and handles its events. Main thread only.
#include "screens/progression/RankingModel.h"
#include "screens/progression/UIRankingView.h"
#include "ui/framework/BaseController.h"

class UIRankingViewController : public BaseController {
  public:
    UIRankingViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UIRankingView* view = nullptr;   // null when the template is missing (the view is left out)
    RankingModel* mModel = nullptr;  // owned by this controller
};
