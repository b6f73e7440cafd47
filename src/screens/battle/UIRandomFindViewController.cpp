/*
 * Turns matching events into changes of the search screen and its model, then swaps that screen
 * for the battle. Room lists go to the model, while single arrivals and departures go straight to
 * the view. A question received while matching ends the search through HandOver, which reads the
 * rivals back from the model.
 */
#include "screens/battle/UIRandomFindViewController.h"

#include <any>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/LogicEvent.h"
#include "net/http/PlayerManager.h"
#include "ui/framework/ViewManager.h"

UIRandomFindViewController::UIRandomFindViewController() {
    view = CreateView<UIRandomFindView>(LayoutUI::Main, ViewDef::RomFind);
    mModel = CreateModel<UIRandomFindModel>();
    RegisterEvent(EventDef::AddEnemy);
    RegisterEvent(EventDef::UpdatePkList);
    RegisterEvent(EventDef::IssuedQuestion);
    RegisterEvent(EventDef::AddPlayer);
    RegisterEvent(EventDef::RemovePlayer);
}

void UIRandomFindViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (!le) return;
    const bool matching = PlayerManager::Ins().GetPlayer().currentState == PlayerState::randommatch;
    switch (ev) {
        case EventDef::UpdatePkList:
            if (!matching) return;
            // The pointer form of any_cast yields null for another payload type, so such an event
            // is skipped instead of throwing.
            if (const auto* players = std::any_cast<std::vector<RpcPlayer>>(&le->Object0))
                mModel->UpdateList(*players);
            break;
        case EventDef::IssuedQuestion:
            if (matching) HandOver(le->IntParam0, le->IntParam1);
            break;
        case EventDef::AddPlayer:
            if (!view) return;
            if (const auto* p = std::any_cast<std::shared_ptr<Player>>(&le->Object0)) view->AddPlayer(*p);
            break;
        case EventDef::RemovePlayer:
            if (view) view->RemovePlayer(le->IntParam0);
            break;
        default:
            break;
    }
}

void UIRandomFindViewController::HandOver(int questionId, int mark) {
    ViewManager& vm = ViewManager::Ins();
    vm.close(ViewDef::RomFind);
    Player& self = PlayerManager::Ins().GetPlayer();
    // The local player goes in after the rivals: with seven rivals they sit at index 7. The loop
    // below then copies the players by value, so the battle's list does not share the model's
    // objects.
    mModel->pkList.push_back(std::make_shared<Player>(self));
    std::vector<Player> players;
    for (const auto& p : mModel->pkList) players.push_back(*p);
    vm.open(ViewDef::Battle, {players, questionId, mModel->roomLevel, mark});
    KochavaDemo::SendEvent(KochavaConst::matchingBattle);
}
