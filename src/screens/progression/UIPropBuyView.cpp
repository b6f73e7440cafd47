/*
 * Shows the shop list and, after a purchase, a panel with the bought item. UpdateUI walks the item
 * table and reuses entries from earlier refreshes, making new ones only when the table has more
 * rows than entries. The top bar is closed while the item panel is up and reopened when the panel
 * or the whole view closes.
 */
#include "screens/progression/UIPropBuyView.h"

#include "config/PropConfig.h"
#include "config/StrUtils.h"
#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

void UIPropBuyView::initUI() {
    BaseEuiView::initUI();
    btn_back = Need("btn_back");
    trs_buylist = Need("trs_buylist");
    trs_ScrollView = Need("trs_ScrollView");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_propItem = Need("trs_propItem");
    trs_miaoshu = Need("trs_miaoshu");
    txt_miaoshu_name = Need("txt_miaoshu_name");
    img_miaoshu_bg_effect = Need("img_miaoshu_bg_effect");
    img_miaoshu_icon = Need("img_miaoshu_icon");
    txt_miaoshu = Need("txt_miaoshu");
    btn_bg_back_miaoshu = Need("btn_bg_back_miaoshu");
    btn_miaoshu_back = Need("btn_miaoshu_back");

    SetText(FindChildIn(btn_miaoshu_back, "txt_miaoshu_back_label"), StrUtils::GetStr(420));
    SetText(FindChild("txt_shop_title"), StrUtils::GetStr(3));
    Show(trs_miaoshu, false);
    Show(trs_propItem, false);

    OnClick(btn_back, [this] {
        ViewManager::Ins().close(key);
        ViewManager::Ins().open(ViewDef::Main);
        ClickSound();
    });
    OnClick(btn_bg_back_miaoshu, [this] { CloseItemPanel(); });
    OnClick(btn_miaoshu_back, [this] { CloseItemPanel(); });
}

void UIPropBuyView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    ViewManager::Ins().open(ViewDef::TopInfo, {TopType::notShow});
}

// Runs on every close, not only from the back button, so the top bar returns to its `up` form
// however the shop is left.
void UIPropBuyView::close(const ViewParams& args) {
    BaseEuiView::close(args);
    ViewManager::Ins().open(ViewDef::TopInfo, {TopType::up});
}

void UIPropBuyView::CloseItemPanel() {
    Show(trs_miaoshu, false);
    ViewManager::Ins().open(ViewDef::TopInfo, {TopType::notShow});
    ClickSound();
}

// An id of -1 or one without a table row skips the panel, but the list is refreshed in either
// case.
void UIPropBuyView::UpdateUI(std::int32_t buyid) {
    if (buyid != -1) {
        if (const PropConfigItem* row = PropConfig::configDic.Find(buyid)) {
            ViewManager::Ins().close(ViewDef::TopInfo);
            Show(trs_miaoshu, true);
            SetText(txt_miaoshu_name, StrUtils::GetStr(row->name));
            SetText(txt_miaoshu, StrUtils::GetStr(row->description));
            SetImage(img_miaoshu_icon, row->icon, "Texture/prop/");
        }
    }
    const Player& player = LocalPlayer();
    FitContent(trs_Content, trs_propItem, PropConfig::configDic.size(),
               trs_ScrollView ? trs_ScrollView->EffectiveSize().y : 0);
    for (const auto& [id, row] : PropConfig::configDic) {
        // With 2 entries and 4 rows, the first two rows reuse entries 0 and 1 and the next two add
        // entries 2 and 3. A second refresh then adds none.
        if (count >= props.size()) {
            Node* copy = CopyRow(trs_propItem, trs_Content, props.size());
            // Leaves the loop rather than the method, so the reset of `count` below still happens.
            if (!copy) break;
            props.push_back(std::make_unique<propItem>(copy, trs_Content));
        }
        propItem& item = *props[count];
        PlaceRow(trs_Content, item.entity, count);
        item.UpdateItem(id, player.GetPropCount(id));
        ++count;
    }
    // `count` is a member, so it must go back to 0 or the next refresh would start behind the last
    // entry.
    count = 0;
}
