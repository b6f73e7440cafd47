/*
 * Builds a scrolling list with one entry per ranking row and keeps its locks and the gold figure
 * current. The entries are cloned once in initUI and afterwards only refreshed, by open and by any
 * outside call to UpdateUI. Leaving through OnBack restores the menu screens and resets the
 * player's matching state.
 */
#include "screens/battle/UIRinkedRoomView.h"

#include <algorithm>
#include <string>

#include "app/AudioController.h"
#include "config/RankingConfig.h"
#include "config/StrUtils.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/PlayerManager.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"

using namespace ViewHelpers;

namespace {

constexpr float kEntryPitch = 360;  // entry height and the gap under it

}  // namespace

void UIRinkedRoomView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    btn_back = Need("btn_back");
    txt_title = Need("txt_title");
    trs_ranked = Need("trs_ranked");
    img_ranked_bg = Need("img_ranked_bg");
    img_gold = Need("img_gold");
    txt_gold_count = Need("txt_gold_count");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_bronze_item = Need("trs_bronze_item");

    OnClick(btn_back, [this] { OnBack(); });
    // Without the template or the content node no entries are made; rankeds stays empty and
    // UpdateUI then only sets the gold.
    if (trs_bronze_item && trs_Content) {
        trs_bronze_item->SetActive(false);
        const int n = static_cast<int>(RankingConfig::configDic.size());
        // The content grows to hold every entry, its top edge staying where the template put it.
        const float viewport = scr_ScrollView_list ? scr_ScrollView_list->size.y : trs_Content->size.y;
        // Five entries need 360 * 5 + 20 = 1820; a short list still fills the viewport.
        const float height = std::max(viewport, kEntryPitch * static_cast<float>(n) + 20);
        const float top = trs_Content->localPosition.y + trs_Content->size.y / 2;
        trs_Content->size.y = height;
        // Positions are centres, so a taller node has to move down to keep its top. With the old
        // centre at 0 and height 600 the top is 300; at height 1820 the centre becomes 300 - 910 =
        // -610.
        trs_Content->localPosition.y = top - height / 2;
        for (int level = 1; level <= n; ++level) {
            std::unique_ptr<Node> copy = trs_bronze_item->Clone();
            copy->localScale = Vec2{1, 1};
            // At height 1820 the first entry's centre is 910 - 10 - 180 = 720 and the second's is
            // 360.
            copy->localPosition =
                Vec2{0, height / 2 - 10 - kEntryPitch / 2 - kEntryPitch * static_cast<float>(level - 1)};
            // Entries go before the hidden template, so a lookup by name meets a live entry first.
            Node* e = trs_Content->InsertChild(static_cast<std::size_t>(level - 1), std::move(copy));
            rankeds.push_back(std::make_unique<RankedItem>(e, level));
        }
    }
    SetText(txt_title, StrUtils::GetStr(1));
    SetText(txt_gold_count, std::to_string(PlayerManager::Ins().GetPlayer().gold));
}

void UIRinkedRoomView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    UpdateUI();
    ViewManager::Ins().close(ViewDef::TopInfo);
}

void UIRinkedRoomView::UpdateUI() {
    for (auto& r : rankeds) r->UpdateItem();
    SetText(txt_gold_count, std::to_string(PlayerManager::Ins().GetPlayer().gold));
}

void UIRinkedRoomView::OnBack() {
    ViewManager& vm = ViewManager::Ins();
    vm.close(ViewDef::RinkRoom);
    ClickSound();
    vm.open(ViewDef::TopInfo, {TopType::up});
    vm.open(ViewDef::Main);
    Player& self = PlayerManager::Ins().GetPlayer();
    // Once idle, the player no longer passes the randommatch test that guards room lists and
    // questions.
    self.currentState = PlayerState::idle;
    ConnectManager::Ins().Send(PkServerConst::exitRoom, {self.uid});
}
