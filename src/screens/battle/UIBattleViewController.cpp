/*
 * Turns battle events into calls on the battle view. The base controller sees each event first,
 * then a new question resets per-question state, and the rest runs only while the battle is live
 * and on screen. Numbers travel in the event's integer slots, while a result also uses the object
 * slots, whose types are checked before use.
 */
#include "screens/battle/UIBattleViewController.h"

#include <any>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/LogicEvent.h"
#include "app/TimerManager.h"
#include "net/http/PlayerManager.h"
#include "ui/framework/ViewManager.h"

namespace {

// The pointer form of any_cast gives null for an empty slot or another type instead of throwing.
// The match is exact: an int is not taken for a bool, and out then keeps its value.
template <class T>
bool Slot(const std::any& a, T& out) {
    if (const T* v = std::any_cast<T>(&a)) {
        out = *v;
        return true;
    }
    return false;
}

}  // namespace

UIBattleViewController::UIBattleViewController() {
    view = CreateView<UIBattleView>(LayoutUI::Main, ViewDef::Battle);
    mModel = CreateModel<UIbattleModel>();
    RegisterEvent(EventDef::IssuedQuestion);
    RegisterEvent(EventDef::AnswerResult);
    RegisterEvent(EventDef::UseProp);
    RegisterEvent(EventDef::PKEnd);
    RegisterEvent(EventDef::questionEnd);
}

bool UIBattleViewController::IsBattleState(PlayerState s) {
    return s == PlayerState::friendsBattle || s == PlayerState::mathBattle || s == PlayerState::Test;
}

void UIBattleViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (!le) return;
    // Done before the battle check, so the missed-question timer stops and the rank restarts at 0
    // even when the view will not show the question.
    if (ev == EventDef::IssuedQuestion) {
        TimerManager::Ins().KillTimer(TimerID::Detectingmissedquestions);
        mModel->localrank = 0;
    }
    const bool inBattle = IsBattleState(PlayerManager::Ins().GetPlayer().currentState) && view &&
                          ViewManager::Ins().isShow(ViewDef::Battle);
    if (!inBattle) return;
    switch (ev) {
        case EventDef::IssuedQuestion:
            view->SetTopic(le->IntParam0, le->IntParam1);
            break;
        case EventDef::AnswerResult: {
            bool right = false;
            std::int32_t playerId = 0;
            if (!Slot(le->Object0, right) || !Slot(le->Object1, playerId)) return;
            view->OnAnswerResult(right, playerId, le->IntParam0, le->IntParam1);
            break;
        }
        case EventDef::UseProp:
            view->OnUseProp(le->IntParam0, le->IntParam1);
            break;
        case EventDef::questionEnd:
            view->OnQuestionEnd();
            break;
        case EventDef::PKEnd:
            view->EndBattle();
            KochavaDemo::SendEvent(KochavaConst::Completebattle);
            break;
        default:
            break;
    }
}
