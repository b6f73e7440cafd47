/*
 * Builds the friends view and its model and keeps them in step with two events. New friends
 * rebuild the model, ask for their states and redraw; a status report is unpacked into plain
 * player records, applied to the model and redrawn. The model exists even when the view does not,
 * so its updates run either way.
 */
#include "screens/progression/UIFriendsListViewController.h"

#include <any>
#include <memory>
#include <vector>

#include "app/EventMgrHelper.h"
#include "app/LogicEvent.h"
#include "rpc/RpcPlayer.h"

namespace {

// The players a status report carries, however the call-back service packed them.
std::vector<RpcPlayer> ReportedPlayers(const std::any& payload) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the
    // accepted shapes can be tried in turn.
    if (const auto* list = std::any_cast<std::vector<RpcPlayer>>(&payload)) return *list;
    std::vector<RpcPlayer> out;
    auto add = [&out](const RpcSerializable* record) {
        // A null pointer or a record of another type fails the cast and is skipped, so one odd
        // entry does not spoil the report.
        if (const auto* p = dynamic_cast<const RpcPlayer*>(record)) out.push_back(*p);
    };
    if (const auto* ptrs = std::any_cast<std::vector<std::shared_ptr<RpcPlayer>>>(&payload)) {
        for (const auto& p : *ptrs) add(p.get());
    } else if (const auto* array = std::any_cast<RpcArrayPtr>(&payload)) {
        if (*array)
            for (const RpcValue& v : (*array)->items)
                if (v.Is<RpcRecordPtr>()) add(v.Get<RpcRecordPtr>().get());
    } else if (const auto* value = std::any_cast<RpcValue>(&payload)) {
        // Checks the held type before the pointer, since an array value may still hold null.
        if (value->Is<RpcArrayPtr>() && value->Get<RpcArrayPtr>())
            for (const RpcValue& v : value->Get<RpcArrayPtr>()->items)
                if (v.Is<RpcRecordPtr>()) add(v.Get<RpcRecordPtr>().get());
    }
    // A payload of no accepted shape ends up here with an empty list.
    return out;
}

}  // namespace

UIFriendsListViewController::UIFriendsListViewController() {
    view = CreateView<UIFriendsListView>(LayoutUI::Main, ViewDef::Friends);
    mModel = CreateModel<FriendsListModel>();
    if (view) view->model = mModel;
    RegisterEvent(EventDef::UpdateFriends);
    RegisterEvent(EventDef::UpdatePlayerStatus);
}

void UIFriendsListViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev == EventDef::UpdateFriends) {
        // Rebuilt first, so that the status query and the redraw work on the new friends.
        mModel->Rebuild();
        mModel->QueryPlayerStatus();
        if (view) view->UpdateUI();
    } else if (ev == EventDef::UpdatePlayerStatus) {
        // An event without data still applies an empty report.
        mModel->ApplyStatus(le ? ReportedPlayers(le->Object0) : std::vector<RpcPlayer>{});
        if (view) view->UpdateUI();
        // The friends' room follows the states too, whatever this report held.
        EventMgrHelper::Ins().PushEvent(EventDef::UpdateTeamState);
    }
}
