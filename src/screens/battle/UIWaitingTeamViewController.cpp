/*
 * Builds the waiting room's view and model and turns logic events into calls on them. An event
 * passes through BaseController::HandleEvent first; a declined invitation or a room list then goes
 * into the model before the view redraws from it, and the other events handled here go straight to
 * the view. Room lists and questions count only while the local player's state is friendsMatch,
 * which WaitingTeamModel::InitPlayerList sets when a room starts.
 */
#include "screens/battle/UIWaitingTeamViewController.h"

#include <vector>

#include "app/LogicEvent.h"
#include "net/http/PlayerManager.h"
#include "rpc/RpcPlayer.h"

UIWaitingTeamViewController::UIWaitingTeamViewController() {
    view = CreateView<UIWaitingTeamView>(LayoutUI::Main, ViewDef::WaitTeam);
    mModel = CreateModel<WaitingTeamModel>();
    RegisterEvent(EventDef::UpdateTeam);
    RegisterEvent(EventDef::JoinRoomConfirm);
    RegisterEvent(EventDef::UpdatePkList);
    RegisterEvent(EventDef::IssuedQuestion);
    RegisterEvent(EventDef::UpdateTeamItem);
    RegisterEvent(EventDef::UpdateTeamState);
}

void UIWaitingTeamViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (!view || !le) return;
    const bool waiting = PlayerManager::Ins().GetPlayer().CurrentState() == PlayerState::friendsMatch;
    switch (ev) {
        case EventDef::UpdateTeam:
            view->UpdateUI();
            break;
        case EventDef::JoinRoomConfirm:
            // An acceptance shows through the next room list.
            if (le->IntParam1 == 0) {
                mModel->UPdateStates(le->IntParam0, 0);
                view->UpdateUI();
            }
            break;
        case EventDef::UpdatePkList: {
            if (!waiting) break;
            const auto* players = std::any_cast<std::vector<RpcPlayer>>(&le->Object0);
            const auto* master = std::any_cast<std::int32_t>(&le->Object1);
            // The callback holds the view weakly because, for a mate who is no friend, it runs
            // only after a profile fetch.
            mModel->UpdatePKList(players, master ? *master : -1, [v = view->Weak()] {
                if (auto self = v.lock()) (*self)->UpdateUI();
            });
            // Redraws even when the model does not call back: the owner flag can change while the
            // contenders stay the same.
            view->UpdateUI();
            break;
        }
        case EventDef::IssuedQuestion:
            if (waiting) view->StartBattle(le->IntParam0, le->IntParam1);
            break;
        case EventDef::UpdateTeamItem:
            if (const auto* flag = std::any_cast<bool>(&le->Object0)) view->SetBtnStates(*flag);
            break;
        case EventDef::UpdateTeamState:
            view->UpdateTeamState();
            break;
        default:
            break;
    }
}
