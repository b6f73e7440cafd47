/*
 * Sets up the main menu once and leaves the rest to button actions. initUI picks the logo, binds
 * the nodes, fills the captions and attaches an action to each entry. The actions reach other
 * screens through ViewManager, the game server through ConnectManager and messages through
 * EventMgrHelper, so they hold no pointer to this view. Most of the menu's state lives elsewhere;
 * the red dot is switched from outside through ShowRed.
 */
#include "screens/shell/UIMainView.h"

#include <iterator>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/APP.h"
#include "app/EventMgrHelper.h"
#include "config/StrUtils.h"
#include "engine/DebugLog.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/PlayerManager.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"

namespace {

void Open(ViewDef id) {
    ViewManager::Ins().open(id);
}

// Closes the menu by its id, so the button actions need not capture the view.
void CloseMain() {
    ViewManager::Ins().close(ViewDef::Main);
}

void Event(const char* name) {
    KochavaDemo::SendEvent(name);
}

}  // namespace

void UIMainView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    // The title in the script of the player's language.
    if (Node* logo = Need("img_game_logo")) {
        // The order must match the numeric values of APP's Language: 0 picks logo_en and 3 picks
        // logo_kr.
        static const char* const kLogos[] = {"Texture/Common/logo_en", "Texture/Common/logo_zh",
                                             "Texture/Common/logo_jp", "Texture/Common/logo_kr"};
        const auto language = static_cast<std::size_t>(APP::Ins().Language);
        // The cast to an unsigned type turns a negative value into a huge one, so this single
        // comparison rejects both ends. The template's own sprite then stays.
        if (Image* img = logo->Get<Image>(); img && language < std::size(kLogos)) img->sprite = kLogos[language];
    }
    trs_fun = Need("trs_fun");
    trs_play = Need("trs_play");
    btn_play = Need("btn_play");
    txt_Play = Need("txt_Play");
    trs_friends_play = Need("trs_friends_play");
    btn_friends_play = Need("btn_friends_play");
    txt_friends_play = Need("txt_friends_play");
    trs_prop = Need("trs_prop");
    btn_prop = Need("btn_prop");
    txt_prop = Need("txt_prop");
    trs_ranking = Need("trs_ranking");
    btn_ranking = Need("btn_ranking");
    txt_ranking = Need("txt_ranking");
    trs_dailytask = Need("trs_dailytask");
    btn_dailytask = Need("btn_dailytask");
    txt_dailytask = Need("txt_dailytask");
    img_reddot = Need("img_reddot");
    trs_friends = Need("trs_friends");
    btn_friends = Need("btn_friends");
    txt_friends = Need("txt_friends");
    trs_settings = Need("trs_settings");
    btn_settings = Need("btn_settings");
    txt_settings = Need("txt_settings");
    trs_more = Need("trs_more");
    btn_more = Need("btn_more");
    txt_more = Need("txt_more");

    // Captions are set once, in the start-up language.
    const struct {
        Node* label;
        int textId;
    } captions[] = {{txt_Play, 1},      {txt_friends_play, 2}, {txt_prop, 3},     {txt_ranking, 4},
                    {txt_dailytask, 5}, {txt_friends, 6},      {txt_settings, 7}, {txt_more, 8}};
    namespace S = ViewHelpers;
    for (const auto& c : captions)
        if (c.label) S::SetText(c.label, StrUtils::GetStr(c.textId));

    S::Rebind(btn_play, [] {
        S::ClickSound();
        // Sent whatever state the player is in, and before RinkRoom opens, so the request to leave
        // a room precedes anything that screen sends on opening.
        ConnectManager::Ins().Send(PkServerConst::exitRoom, {S::LocalPlayer().Uid()});
        Open(ViewDef::RinkRoom);
        CloseMain();
        Event(KochavaConst::matchroom);
    });
    S::Rebind(btn_friends_play, [] {
        S::ClickSound();
        // Reported before the state check, so a press that is refused below is counted too.
        Event(KochavaConst::FriendMatching);
        // Only from the menus: a room while matching or in a battle would strand the other.
        if (S::LocalPlayer().CurrentState() != PlayerState::idle) {
            DebugLog::LogError("player state not idle!");
            return;
        }
        // The server's createdRoomSuccess opens the waiting room; nothing waits for it here.
        ConnectManager::Ins().Send(PkServerConst::createRoom, {S::LocalPlayer().Uid()});
    });
    // The menu buttons that open a screen: the main menu gives way to the full-screen ones.
    const struct {
        Node* button;
        ViewDef view;
        // False for Task and Setting, which open while the menu stays open beneath them.
        bool closesMain;
        const char* event;
    } openers[] = {{btn_prop, ViewDef::PropBuy, true, KochavaConst::OpenProp},
                   {btn_ranking, ViewDef::Ranking, true, KochavaConst::OpenRank},
                   {btn_dailytask, ViewDef::Task, false, KochavaConst::OpenTask},
                   {btn_friends, ViewDef::Friends, true, KochavaConst::OpenFeiendsList},
                   {btn_settings, ViewDef::Setting, false, KochavaConst::OpenSetting}};
    // The table is local to initUI, so each action copies the fields it needs instead of referring
    // to the row. For the event only the pointer is copied, so the name's text must outlive the
    // button.
    for (const auto& o : openers)
        S::Rebind(o.button, [view = o.view, closesMain = o.closesMain, event = o.event] {
            S::ClickSound();
            Open(view);
            Event(event);
            if (closesMain) CloseMain();
        });
    // Opens no screen: string 40 goes out with a floating event and the menu stays open.
    S::Rebind(btn_more, [] {
        EventMgrHelper::Ins().PushEvent(EventDef::floating, -1, -1, StrUtils::GetStr(40));
        Event(KochavaConst::OpenMore);
    });
}

// Only displays the result; UIMainViewController decides it by scanning the player's missions.
void UIMainView::ShowRed(bool show) {
    ViewHelpers::Show(img_reddot, show);
}
