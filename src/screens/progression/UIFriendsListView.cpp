/*
 * Shows the friends as a scrolling list, or a notice when there are none. UpdateUI reads the
 * model's friends and reuses the rows in cons, making new ones only when the list outgrows them.
 * The scroll callbacks measure each drag, and a long enough pull past the top asks the player
 * service for the friends again. Opening the view closes the top bar, which the back button opens
 * again.
 */
#include "screens/progression/UIFriendsListView.h"

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/EventMgrHelper.h"
#include "config/StrUtils.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/Player.h"
#include "screens/progression/FriendsListModel.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

namespace {

// How far the content sits below its resting top position, in the list's units (negative when
// it is scrolled down into the list).
float ScrolledFromTop(const Node* list, const Node* content) {
    // A zero scale is replaced by 1, as it is a divisor below.
    const float scale = list->WorldScale().y == 0 ? 1 : list->WorldScale().y;
    const float h = content->EffectiveSize().y * content->WorldScale().y / scale;
    // With a list 400 high and content 1000 high the resting position is 200 - 500 = -300. Content
    // at -200, moved up by 100, therefore returns 100.
    const float top = list->EffectiveSize().y / 2 - h / 2;
    const float pos = (content->WorldPosition().y - list->WorldPosition().y) / scale;
    return pos - top;
}

}  // namespace

namespace {
constexpr std::int32_t kTextAddFriendsAfterBattle = 462;
}  // namespace

void UIFriendsListView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Content = Need("trs_Content");
    trs_friends_item = Need("trs_friends_item");
    btn_back = Need("btn_back");
    btn_addfriend = Need("btn_addfriend");
    txt_title = Need("txt_title");
    txt_prompt = Need("txt_prompt");
    trs_donthave = Need("trs_donthave");
    txt_donthave = Need("txt_donthave");
    btn_play = Need("btn_play");

    SetText(txt_title, StrUtils::GetStr(6));
    SetText(txt_prompt, StrUtils::GetStr(96));
    SetText(txt_donthave, StrUtils::GetStr(92));
    SetText(FindChildIn(btn_play, "txt_play_label"), StrUtils::GetStr(1));
    Show(trs_friends_item, false);

    OnClick(btn_back, [this] {
        // The main screen needs the top bar back, since open() closed it.
        ViewManager::Ins().close(key);
        ViewManager::Ins().open(ViewDef::Main);
        ViewManager::Ins().open(ViewDef::TopInfo, {TopType::up});
    });
    // Friends are made from a battle's results; the button says so rather than doing nothing.
    OnClick(btn_addfriend, [] {
        ClickSound();
        EventMgrHelper::Ins().PushEvent(EventDef::floating, 0, 0,
                                        StrUtils::GetStr(kTextAddFriendsAfterBattle));
    });
    OnClick(btn_play, [this] {
        ClickSound();
        ConnectManager::Ins().Send(PkServerConst::exitRoom, {LocalPlayer().Uid()});
        ViewManager::Ins().open(ViewDef::RinkRoom);
        ViewManager::Ins().close(key);
        KochavaDemo::SendEvent(KochavaConst::matchroom);
    });

    // The drag callbacks work as a set: the start records the scroll offset and clears the travel,
    // each move adds to it, and the end judges the sum.
    if (ScrollRect* list = scr_ScrollView_list ? scr_ScrollView_list->Get<ScrollRect>() : nullptr) {
        list->onBeginDrag.push_back([this, list] {
            dragTravel_ = 0;
            dragStartGap_ = list->content ? ScrolledFromTop(scr_ScrollView_list, list->content) : 0;
        });
        list->onDrag.push_back([this](Vec2 delta) { dragTravel_ += delta.y; });
        list->onEndDrag.push_back([this] { OnListEndDrag(); });
    }
}

void UIFriendsListView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    ViewManager::Ins().close(ViewDef::TopInfo);
    // States are asked for at each opening, so they are not left from the last visit.
    if (model) model->QueryPlayerStatus();
}

void UIFriendsListView::close(const ViewParams& args) {
    BaseEuiView::close(args);
    ClickSound();
}

void UIFriendsListView::OnListEndDrag() {
    // The pull is measured on the finger's travel, not on the rubber-banded content, so the
    // distance the player drags is the distance that counts.
    const float pulledPastTop = -(dragStartGap_ + dragTravel_);
    dragTravel_ = 0;
    if (pulledPastTop > kRefreshPull) LocalPlayer().InquireFriends();
}

void UIFriendsListView::UpdateUI() {
    if (!model) return;
    Show(trs_friends_item, false);
    // All rows are hidden first, so when the list shrinks from 5 friends to 3 the last two rows do
    // not linger.
    for (auto& row : cons) Show(row->entity, false);
    const auto& friends = model->friends;
    Show(trs_donthave, friends.empty());
    Show(trs_list, !friends.empty());
    // Sized before any row is placed, as PlaceRow counts from the content's height. The column
    // count and gap must match those passed to PlaceRow, or the last rows may not fit. The list's
    // own height is the minimum.
    FitContent(trs_Content, trs_friends_item, friends.size(),
               scr_ScrollView_list ? scr_ScrollView_list->EffectiveSize().y : 0, 1, 12);
    for (std::size_t i = 0; i < friends.size(); ++i) {
        // Rows are made in order, so here cons.size() equals i and the copy's name carries its
        // position.
        if (i >= cons.size()) {
            Node* copy = CopyRow(trs_friends_item, trs_Content, cons.size());
            // Without a template or content node no further row could be made either.
            if (!copy) return;
            cons.push_back(std::make_unique<ConItem>(copy, trs_Content));
        }
        // Existing rows are placed again too, because a changed friend count can change the
        // content's height.
        PlaceRow(trs_Content, cons[i]->entity, i, 1, 12);
        cons[i]->UpdateUI(friends[i]);
    }
}
