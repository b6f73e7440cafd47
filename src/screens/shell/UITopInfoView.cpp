/*
 * Shows the local player in the top bar and runs the strength count-down. Opening the bar only
 * chooses the portrait block; names, pictures and numbers come from the UpdateUI without
 * parameters, which ends by calling UpdateTime. The timer's handler carries its own seconds left,
 * writes them back to the player on each tick and asks for a point of strength once they have run
 * out. The display is reached through a weak holder, so the count-down can go on without the view.
 */
#include "screens/shell/UITopInfoView.h"

#include <cstdint>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/EventMgrHelper.h"
#include "app/TimerManager.h"
#include "config/StrUtils.h"
#include "net/http/PlayerManager.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"

namespace {

constexpr std::int32_t kTextFull = 525;  // "Full"


void Floating(std::int32_t textId) {
    EventMgrHelper::Ins().PushEvent(EventDef::floating, -1, -1, StrUtils::GetStr(textId));
}

}  // namespace

void UITopInfoView::initUI() {
    BaseEuiView::initUI();
    trs_top = Need("trs_top");
    img_player_icon_up = Need("img_player_icon_up");
    txt_player_name = Need("txt_player_name");
    btn_upicon = Need("btn_upicon");
    img_up_avatarbox = Need("img_up_avatarbox");
    trs_wealth = Need("trs_wealth");
    trs_phy_power = Need("trs_phy_power");
    btn_phy_add = Need("btn_phy_add");
    txt_phy_count = Need("txt_phy_count");
    txt_downtime = Need("txt_downtime");
    trs_gold = Need("trs_gold");
    btn_gold_add = Need("btn_gold_add");
    txt_gold_count = Need("txt_gold_count");
    img_player_icon_middle = Need("img_player_icon_middle");
    txt_player_name_middle = Need("txt_player_name_middle");
    img_huangguan = Need("img_huangguan");
    btn_middleicon = Need("btn_middleicon");
    img_middle_avatarbox = Need("img_middle_avatarbox");
    self_ = std::make_shared<UITopInfoView*>(this);

    ViewHelpers::Rebind(btn_upicon, [] {
        ViewHelpers::ClickSound();
        ViewManager::Ins().open(ViewDef::PlayerInfo, {&PlayerManager::Ins().GetPlayer(), 0});
        ViewManager::Ins().close(ViewDef::Main);
        KochavaDemo::SendEvent(KochavaConst::OpenPlayerInfo);
    });
    // The middle portrait is bound to an empty handler: a tap on it does nothing here.
    ViewHelpers::Rebind(btn_middleicon, [] {});
    ViewHelpers::Rebind(btn_phy_add, [] {
        ViewHelpers::ClickSound();
        Floating(40);
        KochavaDemo::SendEvent(KochavaConst::AddLife);
    });
    ViewHelpers::Rebind(btn_gold_add, [] {
        Floating(40);
        ViewHelpers::ClickSound();
        KochavaDemo::SendEvent(KochavaConst::AddGold);
    });
}

void UITopInfoView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    const ViewParams& params = CallerParams(args);
    // The mode may arrive as a TopType or as a plain number. The number is cast without a range
    // check, and one that is neither up nor middle hides both portrait blocks.
    if (const auto* t = ViewParam<TopType>(params, 0))
        UpdateUI(*t);
    else if (const auto* i = ViewParam<std::int32_t>(params, 0))
        UpdateUI(static_cast<TopType>(*i));
    else
        UpdateUI(currentType);
}

void UITopInfoView::UpdateUI(TopType type) {
    currentType = type;
    ViewHelpers::Show(img_player_icon_up, type == TopType::up);
    ViewHelpers::Show(img_player_icon_middle, type == TopType::middle);
}

// Both portrait blocks are filled whichever one shows, so a later change of mode needs no refresh.
void UITopInfoView::UpdateUI() {
    UpdateUI(currentType);
    const Player& p = PlayerManager::Ins().GetPlayer();
    const std::string box = p.GetAvatarBox();
    LoadUtils::SetImage(box, ViewHelpers::ImageOf(img_up_avatarbox), "Texture/IconBox/");
    LoadUtils::SetImage(box, ViewHelpers::ImageOf(img_middle_avatarbox), "Texture/IconBox/");
    LoadUtils::SetImage(p.Icon(), ViewHelpers::ImageOf(btn_upicon), "Texture/Icon/");
    LoadUtils::SetImage(p.Icon(), ViewHelpers::ImageOf(btn_middleicon), "Texture/Icon/");
    ViewHelpers::SetText(txt_player_name, p.Name());
    ViewHelpers::SetText(txt_player_name_middle, p.Name());
    ViewHelpers::SetText(txt_phy_count, std::to_string(p.Physicalstrength()));
    ViewHelpers::SetText(txt_gold_count, std::to_string(p.Gold()));
    UpdateTime();
}

void UITopInfoView::ShowDowntime(int seconds) {
    ViewHelpers::SetText(txt_downtime, StrUtils::formatDuring(static_cast<std::int32_t>(seconds)));
}

void UITopInfoView::UpdateTime() {
    // The value belongs to this run of the count-down; a later refresh starts its own.
    auto left = std::make_shared<int>(PlayerManager::Ins().GetPlayer().LifecdTime());
    ShowDowntime(*left);
    TimerManager& timers = TimerManager::Ins();
    // Stopped before the test below, so that a player whose strength has become full does not keep
    // an old count-down.
    timers.KillTimer(TimerID::lifeDown);
    if (*left <= 0) {
        // No point on its way: strength is full, not "00:00" away.
        ViewHelpers::SetText(txt_downtime, StrUtils::GetStr(kTextFull));
        return;
    }
    // With 3 seconds left the bar shows 3 at once, then 2, 1 and 0 on the next three ticks; the
    // fourth tick finds 0 and asks for the point.
    timers.SetTimer(TimerID::lifeDown, 1000, [left, weak = std::weak_ptr<UITopInfoView*>(self_)] {
        Player& p = PlayerManager::Ins().GetPlayer();
        if (*left <= 0) {
            // The service grants the point; its refreshed record starts the next count-down.
            TimerManager::Ins().KillTimer(TimerID::lifeDown);
            // Asked for after the timer is stopped: if a refresh started a new count-down within
            // this call, a later stop would end that one.
            p.AddingData(1, 0, 0, 0, 0, -1);
            return;
        }
        --*left;
        // Without the view only the display is skipped; the player's time still runs down.
        if (auto self = weak.lock()) (*self)->ShowDowntime(*left);
        // Kept in the player, so an UpdateTime in between goes on from here and not from the full
        // time.
        p.SetLifecdTime(*left);
    });
}
