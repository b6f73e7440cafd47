/*
 * Fills a room-level entry from RankingConfig and turns a tap on it into a paid match request. The
 * constructor binds the nodes, writes the texts that depend on the level, and ends with
 * UpdateItem, which can be run again to re-check the lock against the player's score. A tap passes
 * checks on state, strength and gold before the fee is booked; the match request goes out from the
 * payment's callback. The payment guard is static, so the entries share it.
 */
#include "screens/battle/RankedItem.h"

#include <string>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/AudioController.h"
#include "app/Clock.h"
#include "app/EventMgrHelper.h"
#include "app/PostToMain.h"
#include "config/StrUtils.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/PlayerManager.h"
#include "screens/battle/BattleTexts.h"
#include "ui/framework/ColorTool.h"
#include "ui/framework/ObjUtils.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"

using namespace ViewHelpers;

namespace {

void Colour(Node* n, const char* code) {
    if (Image* i = n ? n->Get<Image>() : nullptr) i->color = ColorTool::GetColor(code);
}

}  // namespace

RankedItem::RankedItem(Node* e, std::int32_t level) : entity(e), id(level) {
    // Without a table row config keeps its default values, and the texts below are built from
    // those.
    if (const RankingConfigItem* row = RankingConfig::Get(level)) config = *row;
    btn_bronze = ObjUtils::FindChild(entity, "btn_bronze");
    img_gray = ObjUtils::FindChild(entity, "img_gray");
    btn_bronze_icon = ObjUtils::FindChild(entity, "btn_bronze_icon");
    txt_bronze_name = ObjUtils::FindChild(entity, "txt_bronze_name");
    txt_bronze_count = ObjUtils::FindChild(entity, "txt_bronze_count");
    txt_hight_str = ObjUtils::FindChild(entity, "txt_hight_str");
    txt_hight_count = ObjUtils::FindChild(entity, "txt_hight_count");
    txt_demand_str = ObjUtils::FindChild(entity, "txt_demand_str");
    txt_demand_count = ObjUtils::FindChild(entity, "txt_demand_count");
    Img_bg_bg = ObjUtils::FindChild(entity, "Img_bg_bg");
    txt_lock_reason = ObjUtils::FindChild(entity, "txt_lock_reason");
    SetText(txt_lock_reason, BattleTexts::Fill(BattleTexts::TextOr(BattleTexts::kNeedsScore, "Needs {0} ranking score"),
                                               {std::to_string(config.score)}));
    // The handler holds this object's address, so the item must stay alive and in place while its
    // button can be clicked.
    Rebind(btn_bronze, [this] { OnItemClick(); });

    SetText(txt_bronze_name, StrUtils::GetStr(std::string_view(config.name)));
    SetText(txt_bronze_count, std::to_string(config.spend));
    SetText(txt_demand_str, StrUtils::GetStr(79));
    SetText(txt_hight_str, StrUtils::GetStr(78));
    SetText(txt_demand_count, std::to_string(config.score) + "P");
    // The prize field holds a list of amounts; the first is shown, or 0 when the list is empty.
    const std::vector<std::int32_t> gold = StrUtils::GetIntArr(config.gold);
    SetText(txt_hight_count, std::to_string(gold.empty() ? 0 : gold.front()) + "G");
    if (btn_bronze_icon) LoadUtils::SetImage(config.roomIcon, btn_bronze_icon->Get<Image>(), "Texture/room/");

    static const struct {
        const char* bg;
        const char* button;
    } kColours[] = {{"#5C8B55", "#8CC584"}, {"#7D971C", "#A7C631"}, {"#056F9F", "#51BEED"},
                    {"#B2810C", "#FDCE04"}, {"#B74791", "#F67BCC"}, {"#B84F54", "#F7696F"}};
    // Level 1 takes the first colour pair and level 6 the last; other levels keep the template's
    // colours.
    if (id >= 1 && id <= 6) {
        Colour(Img_bg_bg, kColours[id - 1].bg);
        Colour(btn_bronze, kColours[id - 1].button);
    }
    UpdateItem();
}

void RankedItem::UpdateItem() {
    entity->SetActive(true);
    // A score equal to the requirement unlocks the room: with config.score 500, a player at 499 is
    // locked out and one at 500 gets in.
    const bool locked = PlayerManager::Ins().GetPlayer().fraction < config.score;
    if (img_gray) img_gray->SetActive(locked);
    if (Img_bg_bg) Img_bg_bg->SetActive(!locked);
    SetInteractable(btn_bronze, !locked);
}

void RankedItem::OnItemClick() {
    ClickSound();
    Player& self = PlayerManager::Ins().GetPlayer();
    if (self.currentState != PlayerState::idle) return;
    auto floating = [](int textId) {
        EventMgrHelper::Ins().PushEvent(EventDef::floating, -1, -1, StrUtils::GetStr(textId));
    };
    if (self.physicalstrength <= 0) {
        floating(58);
        return;
    }
    if (self.gold < config.spend) {
        floating(57);
        return;
    }
    const std::int64_t now = Clock::Ins().FrameTime();
    // A payment begun at 5000 ms sets the guard to 15000, so taps up to 14999 do nothing and one
    // at 15000 may pay again.
    if (paymentPendingUntil >= 0 && now < paymentPendingUntil) return;
    paymentPendingUntil = now + kPaymentWaitMs;
    // The callback copies the level and touches no instance member, so it does not depend on this
    // entry still existing when the payment is answered.
    const std::int32_t level = id;
    self.AddingData(-1, -config.spend, 0, 0, 0, -1, [level] {
        PostToMain([level] {
            // Success releases the guard at once instead of leaving the next payment to wait out
            // the remaining time.
            paymentPendingUntil = -1;
            Player& me = PlayerManager::Ins().GetPlayer();
            me.currentState = PlayerState::randommatch;
            ViewManager& vm = ViewManager::Ins();
            vm.open(ViewDef::RomFind, {level});
            vm.close(ViewDef::RinkRoom);
            KochavaDemo::SendEvent(KochavaConst::Startmatching, KochavaConst::roomLevel,
                                   static_cast<float>(level));
            ConnectManager::Ins().Send(PkServerConst::matchingRoom, {me.uid, level});
        });
    });
}
