/*
 * Shows a daily task and collects its reward. UpdateUI copies the mission and its table row, then
 * sets the button and the row's look. A click goes to OnReceive, which marks the task complete
 * locally, posts the request and, after a good answer, has the main thread query the player and
 * missions again and open the reward popup.
 */
#include "screens/progression/TaskItem.h"

#include <optional>
#include <string>

#include "app/PostToMain.h"
#include "config/StrUtils.h"
#include "config/TaskConfig.h"
#include "engine/DebugLog.h"
#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"
#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ColorTool.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

namespace {
constexpr std::int32_t kTextClaimed = 528;  // "Claimed"
}  // namespace

TaskItem::TaskItem(Node* node, Node* owner) : entity(node), parent(owner) {
    auto find = [node](const char* name) { return BaseEuiView::FindChildIn(node, name); };
    txt_taskText = find("txt_taskText");
    txt_receivecount = find("txt_receivecount");
    txt_process = find("txt_process");
    btn_receive = find("btn_receive");
    img_gray = find("img_gray");
    txt_task_state = find("txt_task_state");
    SetText(txt_task_state, StrUtils::GetStr(kTextClaimed));
    // Saved before any tint is applied, since ShowState derives its colours from this one.
    if (Image* bg = entity ? entity->Get<Image>() : nullptr) rowColour_ = bg->color;
    Show(entity, false);
    // The handler holds this object's address, so the item must not move or be destroyed while the
    // button can still be clicked.
    OnClick(btn_receive, [this] { OnReceive(); });
}

void TaskItem::UpdateUI(const MissionListReceiveInfo& task) {
    mission = task;
    // Leaves the visibility as it was, so a reused row stays hidden only if it was hidden before
    // the call.
    if (mission.mission.id == 0) return;
    Show(entity, true);
    const TaskConfigItem* row = TaskConfig::Get(mission.mission.id);
    if (!row) return;
    config = *row;
    SetText(txt_taskText, StrUtils::GetStr(config->name));
    SetText(txt_receivecount, std::to_string(config->rewardCount));
    SetText(txt_process, "(" + std::to_string(mission.progress) + "/" + std::to_string(config->target) + ")");
    // At progress 3 of target 3 the button responds, unless the reward was already given.
    Enable(mission.progress >= config->target && !mission.gainreward);
    ShowState();
}

void TaskItem::ShowState() {
    const bool reached = config && mission.progress >= config->target;
    // The complete flag counts as claimed because OnReceive sets it before the service has
    // answered.
    const bool claimed = mission.gainreward || mission.complete;
    // Three looks: ready to claim (bright row), claimed (dim, says so), not reached (dim).
    Show(txt_task_state, claimed);
    if (Image* bg = entity ? entity->Get<Image>() : nullptr) {
        // Starting from the saved colour each time keeps repeated calls from darkening the row
        // further. A red of 0.5 dims to 0.3 however often this runs.
        bg->color = rowColour_;
        if (reached && !claimed) bg->color = ColorTool::GetColor(ColorTool::green4);
        if (claimed) bg->color = Color{rowColour_.r * 0.6f, rowColour_.g * 0.6f, rowColour_.b * 0.6f, rowColour_.a};
    }
}

void TaskItem::Enable(bool enable) {
    SetInteractable(btn_receive, enable);
    Show(img_gray, !enable);
}

void TaskItem::OnReceive() {
    ClickSound();
    // Disabled before the request, so the reward cannot be asked for twice.
    mission.complete = true;
    Enable(false);
    ShowState();
    MissionPrizeRequest request;
    request.playerId = LocalPlayer().Uid();
    request.missionId = mission.mission.id;
    // Copied now, because the row may show another task by the time the answer arrives.
    const int rewardCount = config ? config->rewardCount : 0;
    HTTP::Ins().HttpAsyncPost(
        HTTPConst::gainreward, ToJson(request), [rewardCount](std::optional<std::string> text) {
            if (!text) return;
            DebugLog::Log(*text);
            MissionPrizeReceive answer;
            std::string error;
            if (!FromJson(*text, answer, &error)) {
                DebugLog::LogError("OnReceive: " + error);
                return;
            }
            if (answer.code != 0) {
                DebugLog::Log("OnReceive:" + answer.msg.value_or(""));
                return;
            }
            // Player and view work is handed to the main thread. The closure carries values and
            // not this, so it does not depend on the row still existing.
            PostToMain([rewardCount, granted = answer.data] {
                Player& player = LocalPlayer();
                // Both queries run even when nothing was granted, so the local data is asked for
                // again after each answer with code 0.
                player.InquirePlayerInfo();
                player.InquireMission();
                if (!granted) return;
                propTips tips;
                tips.count = rewardCount;
                tips.name = 39;
                tips.icon = "jinbi";
                ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Rewards, tips});
            });
        });
}
