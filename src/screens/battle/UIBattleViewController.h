#pragma once
// Controller of UIBattleView (BattleUI): builds the view under ViewDef::Battle, layer Main, owns
// UIbattleModel, and handles its events. Main thread only.
//
// Battle events count only while the local player is in a battle state (friendsBattle,
// mathBattle, or the developers' Test) and the battle is on screen: a late push after leaving
// changes nothing.
#include "net/http/PlayerState.h"
#include "screens/battle/UIBattleView.h"
#include "screens/battle/UIbattleModel.h"
#include "ui/framework/BaseController.h"

class UIBattleViewController : public BaseController {
  public:
    UIBattleViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    static bool IsBattleState(PlayerState s);

    UIBattleView* view = nullptr;     // null when the template is missing (the view is left out)
    UIbattleModel* mModel = nullptr;  // owned by this controller
};
