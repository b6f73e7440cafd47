/*
 * Runs one shop entry, from its display to the purchase. UpdateItem stores the item's row and
 * fills the texts, and the entry flips between an info face and a description face. Buy opens a
 * confirmation prompt whose action calls BuyProp. BuyProp posts the request, decodes the answer on
 * the HTTP worker and hands the result to the main thread, where the new count is stored before
 * the update event is pushed.
 */
#include "screens/progression/propItem.h"

#include <optional>
#include <string>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/EventMgrHelper.h"
#include "app/PostToMain.h"
#include "config/PropConfig.h"
#include "config/StrUtils.h"
#include "engine/DebugLog.h"
#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"
#include "net/http/Player.h"
#include "net/http/PlayerServiceRecords.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

namespace {

constexpr const char* kPropFolder = "Texture/prop/";
constexpr int kNotEnoughGold = -102;
constexpr std::int32_t kTextNotEnoughGold = 57;
constexpr std::int32_t kTextOwned = 527;  // "Owned: {0}"
// Tint of a Buy button the player cannot use now.
const Color kGreyed{0.45f, 0.47f, 0.55f, 0.55f};

}  // namespace

// The tap handlers keep `this`, so the entry must stay at one address for as long as its node can
// be tapped. It starts hidden and appears with the first UpdateItem.
propItem::propItem(Node* node, Node* owner) : entity(node), parent(owner) {
    auto find = [node](const char* name) { return BaseEuiView::FindChildIn(node, name); };
    txt_name = find("txt_name");
    trs_prop_info = find("trs_prop_info");
    trs_count = find("trs_count");
    txt_count = find("txt_count");
    trs_icon = find("trs_icon");
    img_bg_effect = find("img_bg_effect");
    img_icon = find("img_icon");
    txt_summary1 = find("txt_summary1");
    txt_summary2 = find("txt_summary2");
    trs_buy_info = find("trs_buy_info");
    trs_gold = find("trs_gold");
    txt_gold_count = find("txt_gold_count");
    trs_buy_button = find("trs_buy_button");
    btn_buy = find("btn_buy");
    txt_buy = find("txt_buy");
    trs_state = find("trs_state");
    btn_state = find("btn_state");
    txt_state = find("txt_state");
    btn_text_con = find("btn_text_con");
    txt_content = find("txt_content");

    SetText(txt_buy, StrUtils::GetStr(36));
    SetText(txt_state, StrUtils::GetStr(37));
    OnClick(btn_buy, [this] { OnClickBuy(); });
    OnClick(btn_state, [this] { OnClickState(); });
    OnClick(btn_text_con, [this] { OnClickState(); });
    Show(entity, false);
}

void propItem::ShowFace(bool info) {
    isBuy = info;
    Show(trs_prop_info, isBuy);
    Show(btn_text_con, !isBuy);
}

void propItem::UpdateItem(std::int32_t itemId, std::int32_t count) {
    id = itemId;
    const PropConfigItem* row = PropConfig::Get(itemId);
    // Keeps a copy of the row, or nothing for an unknown id; the other methods test `confi` to
    // tell the two apart.
    confi = row ? std::optional<PropConfigItem>(*row) : std::nullopt;
    std::string owned = StrUtils::GetStr(kTextOwned);
    // The 3 is the length of "{0}": with a count of 5, "Owned: {0}" becomes "Owned: 5". A text
    // without the placeholder gives way to the bare number.
    if (const std::size_t at = owned.find("{0}"); at != std::string::npos)
        owned.replace(at, 3, std::to_string(count));
    else
        owned = std::to_string(count);
    SetText(txt_count, owned);
    Show(entity, true);
    // Each refresh turns the entry back to its info face, even if the description was showing.
    ShowFace(true);
    if (!confi) return;  // the entry keeps its texts and icon; the count is still current
    SetText(txt_name, StrUtils::GetStr(confi->name));
    SetImage(img_icon, confi->icon, kPropFolder);
    SetText(txt_gold_count, std::to_string(confi->spend));
    SetText(txt_content, StrUtils::GetStr(confi->description));
    SetText(txt_summary1, StrUtils::GetStr(confi->description));
    // Short of gold: Buy greys out and the entry says why (a tap still asks the service, which
    // says it again).
    if (Image* img = btn_buy ? btn_buy->Get<Image>() : nullptr) {
        // The normal colour is saved once, before any greying. Reading it on each refresh would
        // pick up kGreyed after the first time, and the button could not regain its colour.
        if (!buyColour_) buyColour_ = img->color;
        img->color = CanAfford() ? *buyColour_ : kGreyed;
    }
    Show(txt_summary2, !CanAfford());
    SetText(txt_summary2, StrUtils::GetStr(kTextNotEnoughGold));
}

bool propItem::CanAfford() const {
    // Gold equal to the price is enough: 50 gold buys an item costing 50. Without a row there is
    // no price, so the entry shows no shortage.
    return !confi || LocalPlayer().Gold() >= confi->spend;
}

void propItem::OnClickState() {
    ClickSound();
    ShowFace(!isBuy);
}

void propItem::OnClickBuy() {
    ClickSound();
    if (!confi) return;  // nothing to show or sell without the item's row
    propTips tips;
    tips.name = confi->name;
    tips.count = confi->spend;
    tips.icon = confi->icon;
    // Captures the id by value and not `this`, so the confirmed purchase is for the item that was
    // tapped, even if the entry is refreshed with another id meanwhile.
    tips.entAction = [itemId = id] { BuyProp(itemId, nullptr); };
    ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Buy, tips});
}

void propItem::BuyProp(std::int32_t itemId, std::function<void()> action) {
    BuyPropRequest request;
    request.playerId = LocalPlayer().Uid();
    request.propId = itemId;
    // Sent before the request, so it records an attempt to buy, not a completed purchase.
    KochavaDemo::SendEvent(KochavaConst::BuyProp, KochavaConst::Propid, static_cast<float>(itemId));
    // The answer is decoded on the HTTP worker; the player record and the screens change only
    // on the main thread.
    HTTP::Ins().HttpAsyncPost(
        HTTPConst::buyProp, ToJson(request),
        [itemId, action = std::move(action)](std::optional<std::string> text) {
            // Without a response text nothing changes and `action` is not called; the same holds
            // for text that cannot be decoded.
            if (!text) return;
            DebugLog::Log("buyprop:" + *text);
            PropBuyReceive answer;
            std::string error;
            if (!FromJson(*text, answer, &error)) {
                DebugLog::LogError("buyprop: " + error);
                return;
            }
            if (answer.code == 0) {
                // Copies all it needs into the posted task, because `answer` is local to this
                // callback and may be gone when the task runs.
                PostToMain([itemId, action, data = answer.data] {
                    Player& player = LocalPlayer();
                    // Must come before the event: the shop's refresh reads GetPropCount and would
                    // otherwise show the old count.
                    if (data) player.UPdatePropCount(*data);
                    EventMgrHelper::Ins().PushEvent(EventDef::UpdateProp, itemId);
                    player.InquirePlayerInfo();
                    if (action) action();
                });
            } else if (answer.code == kNotEnoughGold) {
                // Only this refusal is shown to the player; other codes just write the service's
                // message to the log.
                PostToMain(
                    [] { EventMgrHelper::Ins().PushEvent(EventDef::floating, 0, 0, StrUtils::GetStr(57)); });
            } else {
                DebugLog::Log("BuyProp:" + answer.msg.value_or(""));
            }
        });
}
