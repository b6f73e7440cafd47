/*
 * Runs the waiting room before a friends' battle: friends with their invite plates, the two
 * players' panels, a counter of the seconds waited, and the versus animation that leads into the
 * battle. WaitingTeamModel holds the state; open fills it, Init resets panels and counter, and
 * UpdateUI then draws rows and panels from it. Rows keep a friend's id and look the friend up in
 * the model when they need it. Timers and the leave prompt reach the view through a weak pointer,
 * so they do nothing once it is gone. StartBattle, Leave and OnPlayRoom close through CloseSelf,
 * which keeps close from running its own clean-up.
 */
#include "screens/battle/UIWaitingTeamView.h"

#include <algorithm>
#include <any>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/AudioController.h"
#include "app/EventMgrHelper.h"
#include "app/PostToMain.h"
#include "app/TimerManager.h"
#include "config/StrUtils.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/FaceBookManager.h"
#include "net/http/FriendsStatus.h"
#include "net/http/PlayerManager.h"
#include "ui/framework/BaseController.h"
#include "ui/framework/MyScrollview.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"

using namespace ViewHelpers;

namespace {

constexpr const char* kIconFolder = "Texture/Icon/";
constexpr const char* kFrameFolder = "Texture/IconBox/";
// Each hidden and shown pair shares its y, so a panel slides level: 210 units to the right for the
// left one (-480 to -270), 210 to the left for the right one (480 to 270).
constexpr Vec2 kLeftHidden{-480, 480};
constexpr Vec2 kLeftShown{-270, 480};
constexpr Vec2 kRightHidden{480, 355};
constexpr Vec2 kRightShown{270, 355};
constexpr float kSlideSeconds = 0.8f;
// How long an invitation stands without an answer before the row can invite again; InviteTick
// counts it down in ticks of 1000 ms.
constexpr int kInviteSeconds = 5;

Node* Find(Node* root, const char* name) {
    return BaseEuiView::FindChildIn(root, name);
}

}  // namespace

// ---- TeamItem

TeamItem::TeamItem(UIWaitingTeamView* owner, Node* row) : entity(row), owner_(owner) {
    parent = row ? row->parent() : nullptr;
    img_player_icon = Find(row, "img_player_icon");
    txt_player_name = Find(row, "txt_player_name");
    trs_send_hei = Find(row, "trs_send_hei");
    btn_send_hei = Find(row, "btn_send_hei");
    trs_send_low = Find(row, "trs_send_low");
    btn_send_low = Find(row, "btn_send_low");
    trs_states = Find(row, "trs_states");
    img_enter = Find(row, "img_enter");
    img_clean = Find(row, "img_clean");
    img_wait = Find(row, "img_wait");
    img_avater = Find(row, "img_avater");
    txt_downTime = Find(row, "txt_downTime");
    const std::string invite = StrUtils::GetStr(UIWaitingTeamView::kTextInvite);
    SetCaption(btn_send_hei, invite);
    SetCaption(btn_send_low, invite);
    // Rows are reused: the handler finds the row's current friend when it runs.
    OnClick(btn_send_hei, [this] { OnInvite(); });
    Show(entity, false);
}

// Looked up by id on each call instead of kept as a pointer, so the row stays usable when the
// model's list is refilled. Null without a model or when the friend is no longer listed; callers
// check for that.
TeamPlayer* TeamItem::con() const {
    WaitingTeamModel* m = owner_->Model();
    return m ? m->FindTeam(friendId) : nullptr;
}

// Shows one of two plates: the live button when idle, the grey one otherwise. Invited, for
// example, gives the grey plate with the kTextInvited caption and img_wait, with the other two
// state icons hidden.
void TeamItem::ShowState(TeamState state) {
    Show(trs_send_hei, state == TeamState::idle);
    Show(trs_send_low, state != TeamState::idle);
    // The grey plate says where the invitation stands; it takes no taps.
    SetInteractable(btn_send_low, false);
    std::int32_t caption = UIWaitingTeamView::kTextInvite;
    if (state == TeamState::Invited) caption = UIWaitingTeamView::kTextInvited;
    if (state == TeamState::agree) caption = UIWaitingTeamView::kTextJoined;
    if (state == TeamState::Refuse) caption = UIWaitingTeamView::kTextDeclined;
    SetCaption(btn_send_low, StrUtils::GetStr(caption));
    Show(img_wait, state == TeamState::Invited);
    Show(img_enter, state == TeamState::agree);
    Show(img_clean, state == TeamState::Refuse);
    // The countdown is hidden here but not shown: OnInvite turns it on after its redraw, and a
    // later redraw during the invitation leaves it running on screen.
    if (state != TeamState::Invited) Show(txt_downTime, false);
}

void TeamItem::UpdateUI(const TeamPlayer& player, const std::string& id) {
    // Must be set before UpdateOnline, which finds the friend through this id; with the old id a
    // reused row would show or hide by the previous friend's status.
    friendId = player.player.Uid();
    roomid = id;
    UpdateOnline();
    SetText(txt_player_name, player.player.Name());
    SetImage(img_player_icon, player.player.Icon(), kIconFolder);
    SetImage(img_avater, player.player.GetAvatarBox(), kFrameFolder);
    ShowState(player.state);
}

// False puts the row on the grey plate with the plain invite caption whatever its state, without
// touching the model. True redraws from the model, so the row gets back the state it really has.
void TeamItem::SetBtnState(bool flag) {
    if (flag) {
        if (TeamPlayer* t = con()) UpdateUI(*t, roomid);
        return;
    }
    Show(trs_send_hei, false);
    Show(trs_send_low, true);
    SetInteractable(btn_send_low, false);
    SetCaption(btn_send_low, StrUtils::GetStr(UIWaitingTeamView::kTextInvite));
}

// A friend who is offline or missing from the model hides the whole row. The rows are not moved
// here; the callers that walk the list stack them again afterwards.
void TeamItem::UpdateOnline() {
    const TeamPlayer* t = con();
    Show(entity, t && t->player.Status() != static_cast<std::int32_t>(FriendsStatus::OFFLINE));
}

void TeamItem::OnInvite() {
    TeamPlayer* t = con();
    // Only an idle friend can be invited, so a second tap during a pending or answered invitation
    // sends nothing.
    if (!t || t->state != TeamState::idle) return;
    ClickSound();
    ConnectManager::Ins().Send(PkServerConst::pkInvite, {LocalPlayer().Uid(), friendId, roomid});
    // Set before UpdateUI, which picks the plate from it. The countdown follows the redraw and
    // starts at 5.
    t->state = TeamState::Invited;
    UpdateUI(*t, roomid);
    timer = kInviteSeconds;
    Show(txt_downTime, true);
    SetText(txt_downTime, std::to_string(timer));
    // False as the invitation goes out; InviteTick pushes the same event with true when it runs
    // out.
    EventMgrHelper::Ins().PushEventEx(EventDef::UpdateTeamItem, std::any(false), std::any());
    // A countdown left from an earlier invitation would tick beside the new one and use up its
    // seconds too fast.
    if (inviteTimerId) TimerManager::Ins().KillTimer(inviteTimerId);
    const std::int32_t id = friendId;
    // The timer holds the friend's id and a weak view, not the row. Each tick looks for the row
    // that shows this friend now, and the timer ends itself when the view or the row is no longer
    // found.
    auto timerPtr = TimerManager::Ins().SetTimer(1000, [weak = owner_->Weak(), id] {
        auto self = weak.lock();
        TeamItem* row = self ? (*self)->FindItem(id) : nullptr;
        if (row)
            row->InviteTick();
        else
            TimerManager::Ins().KillCurTimer();
    });
    // 0 stands for no running countdown, which the kill checks rely on.
    inviteTimerId = timerPtr ? timerPtr->EventID : 0;
}

// One second of the countdown. From 5, four ticks write 4, 3, 2 and 1; the fifth reaches 0, stops
// the timer and makes the friend idle again.
void TeamItem::InviteTick() {
    auto stop = [this] {
        if (inviteTimerId) TimerManager::Ins().KillTimer(inviteTimerId);
        inviteTimerId = 0;
        Show(txt_downTime, false);
    };
    TeamPlayer* t = con();
    // An answer changes the state away from Invited; the countdown then ends and leaves that state
    // as it is.
    if (!t || t->state != TeamState::Invited) {
        stop();
        return;
    }
    timer -= 1;
    if (timer <= 0) {
        stop();
        // Changed before the event is pushed, so a listener that redraws the row finds it idle.
        t->state = TeamState::idle;
        EventMgrHelper::Ins().PushEventEx(EventDef::UpdateTeamItem, std::any(true), std::any());
        return;
    }
    SetText(txt_downTime, std::to_string(timer));
}

// ---- UIWaitingTeamView

void UIWaitingTeamView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    btn_back = Need("btn_back");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_settlement_item = Need("trs_settlement_item");
    trs_icons = Need("trs_icons");
    img_kemp_icon = Need("img_kemp_icon");
    txt_kemp_name = Need("txt_kemp_name");
    trs_ountdown = Need("trs_ountdown");
    img_progress = Need("img_progress");
    img_ount_bg = Need("img_ount_bg");
    txt_down_time = Need("txt_down_time");
    txt_waited_label = Need("txt_waited_label");
    // An empty text leaves the label that the template came with.
    if (const std::string label = StrUtils::GetStr(kTextWaited); !label.empty()) SetText(txt_waited_label, label);
    trs_btns = Need("trs_btns");
    trs_face = Need("trs_face");
    btn_face = Need("btn_face");
    trs_play = Need("trs_play");
    btn_play = Need("btn_play");
    img_vs_ani = Need("img_vs_ani");
    img_left_player = Need("img_left_player");
    img_left_item = Need("img_left_item");
    txt_left_name = Need("txt_left_name");
    img_left_icon = Need("img_left_icon");
    img_left_avater = Need("img_left_avater");
    img_right_player = Need("img_right_player");
    img_right_item = Need("img_right_item");
    txt_right_name = Need("txt_right_name");
    img_right_icon = Need("img_right_icon");
    img_right_avater = Need("img_right_avater");
    trs_donthave = Need("trs_donthave");
    txt_donthave = Need("txt_donthave");
    btn_play_room = Need("btn_play_room");

    SetText(txt_donthave, StrUtils::GetStr(kTextNoFriends));
    SetCaption(btn_play_room, StrUtils::GetStr(kTextPlay));
    SetCaption(btn_play, StrUtils::GetStr(kTextStart));
    SetCaption(btn_face, StrUtils::GetStr(kTextInviteFriends));
    // The template row itself is not used for a friend; UpdateUI clones it.
    Show(trs_settlement_item, false);

    OnClick(btn_back, [this] { OnBack(); });
    OnClick(btn_play, [this] { OnStart(); });
    OnClick(btn_play_room, [this] { OnPlayRoom(); });
    OnClick(btn_face, [] { FaceBookManager::Invite(); });
    if (scr_ScrollView_list) {
        myScroll = scr_ScrollView_list->GetOrAdd<MyScrollview>();
        myScroll->Bind();
        myScroll->OnEndDragCall = [this] { OnListDragEnd(); };
    }
}

// Null without a controller or when its model is of another type, so callers check the result.
WaitingTeamModel* UIWaitingTeamView::Model() const {
    return controller ? dynamic_cast<WaitingTeamModel*>(controller->getModel()) : nullptr;
}

// Points to a holder of the view's pointer, hence the double step in callbacks: lock first, then
// dereference the result to reach the view.
std::weak_ptr<UIWaitingTeamView*> UIWaitingTeamView::Weak() const {
    return self_;
}

TeamItem* UIWaitingTeamView::FindItem(std::int32_t friendId) {
    WaitingTeamModel* m = Model();
    // Rows are kept when the list shrinks, and the spare ones still carry old ids. With 8 rows and
    // 5 friends only the first 5 are searched, so a spare row is not found by its former friend.
    const std::size_t bound = m ? m->teams.size() : 0;
    for (std::size_t i = 0; i < items.size() && i < bound; ++i)
        if (items[i]->friendId == friendId) return items[i].get();
    return nullptr;
}

void UIWaitingTeamView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    const ViewParams& p = CallerParams(args);
    // The first parameter may be a waitType or its number, the second is the room id. Without them
    // the view opens as join with an empty room id.
    waitType type = waitType::join;
    if (const auto* t = ViewParam<waitType>(p, 0))
        type = *t;
    else if (const auto* i = ViewParam<std::int32_t>(p, 0))
        type = static_cast<waitType>(*i);
    std::string roomid;
    if (const auto* s = ViewParam<std::string>(p, 1)) roomid = *s;
    // Rows survive from the last opening, so their countdowns must end before the model gets a new
    // list; a tick could otherwise act on a friend of the new room.
    StopInvitations();
    if (WaitingTeamModel* m = Model()) m->InitPlayerList(type, roomid);
    ViewManager::Ins().close(ViewDef::TopInfo);
    // Has to come before UpdateUI: Init stops the slides and hides both panels, which would undo
    // the slide-in that UpdateUI starts.
    Init();
    UpdateUI();
}

// The clean-up for a close that comes from elsewhere. It is skipped when CloseSelf is at work,
// since its callers do their own, and when the player is no longer in friendsMatch.
void UIWaitingTeamView::close(const ViewParams& args) {
    BaseEuiView::close(args);
    if (closingOurselves_) return;
    Player& self = PlayerManager::Ins().GetPlayer();
    if (self.CurrentState() != PlayerState::friendsMatch) return;
    if (WaitingTeamModel* m = Model()) m->DropMate();
    self.SetCurrentState(PlayerState::idle);
    TimerManager& tm = TimerManager::Ins();
    tm.KillTimer(TimerID::TeamWait);
    // Ends a pending versus animation, so its timer does not go on to open the battle.
    if (versusTimerId_) tm.KillTimer(versusTimerId_);
    versusTimerId_ = 0;
    StopInvitations();
    // Open views are read when the posted task runs, so a screen opened in the meantime counts.
    // The menu and top bar come back only if nothing but the background, the floating layer or the
    // top bar is open.
    PostToMain([] {
        ViewManager& vm = ViewManager::Ins();
        for (ViewDef d : vm.openViews())
            if (d != ViewDef::BackGround && d != ViewDef::Floating && d != ViewDef::TopInfo) return;
        vm.open(ViewDef::Main);
        vm.open(ViewDef::TopInfo, ViewParams{TopType::up});
    });
}

void UIWaitingTeamView::CloseSelf() {
    // The flag works because close runs inside the ViewManager call; it must be down again
    // afterwards, or a later close from elsewhere would skip its clean-up.
    closingOurselves_ = true;
    ViewManager::Ins().close(ViewDef::WaitTeam);
    closingOurselves_ = false;
}

void UIWaitingTeamView::Init() {
    Show(trs_ountdown, true);
    timer = 0;
    SetText(txt_down_time, "0");
    TimerManager& tm = TimerManager::Ins();
    // A counter left running from an earlier opening is replaced, so the seconds are not counted
    // twice.
    tm.KillTimer(TimerID::TeamWait);
    tm.SetTimer(TimerID::TeamWait, 1000, [weak = Weak()] {
        auto self = weak.lock();
        if (!self) return;
        UIWaitingTeamView* v = *self;
        SetText(v->txt_down_time, std::to_string(v->timer));
        v->timer += 1;
    });
    // A slide still under way would carry the panel off the hidden place set next.
    for (Node* panel : {img_left_player, img_right_player}) Tween::KillAll(panel);
    if (img_left_player) img_left_player->localPosition = kLeftHidden;
    if (img_right_player) img_right_player->localPosition = kRightHidden;
    // A slot without a player is not drawn half off the screen.
    Show(img_left_player, false);
    Show(img_right_player, false);
    Show(img_vs_ani, false);
}

// Null `p` means an empty slot: the panel keeps its last name and portrait while it slides out,
// and one that is already inactive is left alone.
void UIWaitingTeamView::ShowPanel(Node* panel, Node* name, Node* icon, Node* frame, const Player* p,
                                  Vec2 shown, Vec2 hidden) {
    if (p) {
        SetText(name, p->Name());
        SetImage(icon, p->Icon(), kIconFolder);
        SetImage(frame, p->GetAvatarBox(), kFrameFolder);
    }
    if (!panel) return;
    if (p) {
        panel->SetActive(true);
        Tween::MoveTo(panel, shown, kSlideSeconds);
    } else if (panel->activeSelf()) {
        // Slides out, then is not drawn: at its hidden place it would hang off the screen.
        Tween::MoveTo(panel, hidden, kSlideSeconds, [panel] { panel->SetActive(false); });
    }
}

void UIWaitingTeamView::UpdateUI() {
    WaitingTeamModel* m = Model();
    if (!m) return;
    Show(trs_list, !m->teams.empty());
    Show(trs_donthave, m->teams.empty());
    Show(trs_btns, m->isHomeowner);

    Show(trs_settlement_item, false);
    // Hides all rows first, so spare ones stay hidden; each row in use then shows itself again
    // unless its friend is offline.
    for (auto& item : items) Show(item->entity, false);
    for (std::size_t i = 0; i < m->teams.size(); ++i) {
        // Rows are cloned only when the list outgrows them: with 3 rows and 5 friends, i = 3 and i
        // = 4 each add one, with 4 and 5 at the end of their names.
        if (i == items.size()) {
            if (!trs_settlement_item || !trs_Content) break;
            Node* row = trs_Content->AddChild(trs_settlement_item->Clone());
            row->localScale = Vec2{1, 1};
            // A name of its own, so the automation channel can tell the copies apart.
            row->SetName(trs_settlement_item->name() + std::to_string(i + 1));
            items.push_back(std::make_unique<TeamItem>(this, row));
        }
        items[i]->UpdateUI(m->teams[i], m->roomid);
    }
    // Only visible rows are passed on for stacking, so an offline friend takes no place in the
    // list.
    std::vector<Node*> shown;
    for (std::size_t i = 0; i < items.size() && i < m->teams.size(); ++i)
        if (items[i]->entity->activeSelf()) shown.push_back(items[i]->entity);
    StackRows(trs_Content, shown);

    // The local player goes left and the first other player right. Alone in the room, `mate` stays
    // null and the right panel slides out or stays hidden.
    const Player* self = nullptr;
    const Player* mate = nullptr;
    for (const Player& p : m->pkList) {
        if (p.IsSelf() && !self) self = &p;
        if (!p.IsSelf() && !mate) mate = &p;
    }
    ShowPanel(img_left_player, txt_left_name, img_left_icon, img_left_avater, self, kLeftShown, kLeftHidden);
    ShowPanel(img_right_player, txt_right_name, img_right_icon, img_right_avater, mate, kRightShown,
              kRightHidden);
}

void UIWaitingTeamView::SetBtnStates(bool flag) {
    WaitingTeamModel* m = Model();
    const std::size_t bound = m ? m->teams.size() : 0;
    for (std::size_t i = 0; i < items.size() && i < bound; ++i) items[i]->SetBtnState(flag);
}

void UIWaitingTeamView::UpdateTeamState() {
    WaitingTeamModel* m = Model();
    // Comes first because UpdateOnline reads the refreshed statuses. Plates and countdowns are not
    // redrawn, but the rows are stacked anew since some may have appeared or gone.
    if (m) m->RefreshStatuses();
    const std::size_t bound = m ? m->teams.size() : 0;
    for (std::size_t i = 0; i < items.size() && i < bound; ++i) items[i]->UpdateOnline();
    std::vector<Node*> shown;
    for (std::size_t i = 0; i < items.size() && i < bound; ++i)
        if (items[i]->entity->activeSelf()) shown.push_back(items[i]->entity);
    StackRows(trs_Content, shown);
}

void UIWaitingTeamView::StopInvitations() {
    // Goes through all rows, not just those within the friend list, because a spare row may still
    // have a countdown.
    for (auto& item : items) {
        if (item->inviteTimerId) TimerManager::Ins().KillTimer(item->inviteTimerId);
        item->inviteTimerId = 0;
        Show(item->txt_downTime, false);
    }
}

// Shows the versus animation for one second, then swaps this view for the battle. Question and
// mark travel with the timer; players and room id are read from the model when it fires.
void UIWaitingTeamView::StartBattle(std::int32_t questionId, std::int32_t mark) {
    WaitingTeamModel* m = Model();
    if (!m) return;
    m->mateID = -1;
    Show(img_vs_ani, true);
    TimerManager& tm = TimerManager::Ins();
    tm.KillTimer(TimerID::TeamWait);
    Show(trs_ountdown, false);
    // A second start within that second replaces the first, so the battle opens once.
    if (versusTimerId_) tm.KillTimer(versusTimerId_);
    auto t = tm.SetOnceTimer(1000, [weak = Weak(), questionId, mark] {
        auto self = weak.lock();
        if (!self) return;
        UIWaitingTeamView* v = *self;
        v->versusTimerId_ = 0;
        // Leaving the room during the animation cancels the battle on this side.
        if (PlayerManager::Ins().GetPlayer().CurrentState() != PlayerState::friendsMatch) return;
        WaitingTeamModel* model = v->Model();
        if (!model) return;
        v->StopInvitations();
        // Closing this way leaves the player's state alone and does not bring up the main menu in
        // front of the battle.
        v->CloseSelf();
        ViewManager::Ins().open(ViewDef::Battle, ViewParams{model->pkList, questionId, model->roomid, mark});
        KochavaDemo::SendEvent(KochavaConst::FriendBattle);
    });
    versusTimerId_ = t ? t->EventID : 0;
}

void UIWaitingTeamView::Leave() {
    ViewManager& vm = ViewManager::Ins();
    vm.open(ViewDef::Main);
    CloseSelf();
    ConnectManager::Ins().Send(PkServerConst::exitRoom, {LocalPlayer().Uid()});
    if (WaitingTeamModel* m = Model()) m->DropMate();
    // Also calls off a pending battle: the versus timer checks for friendsMatch when it fires and
    // otherwise opens nothing.
    PlayerManager::Ins().GetPlayer().SetCurrentState(PlayerState::idle);
    TimerManager::Ins().KillTimer(TimerID::TeamWait);
    StopInvitations();
    // open closed the top bar, so it has to be brought back here.
    vm.open(ViewDef::TopInfo, ViewParams{TopType::up});
}

void UIWaitingTeamView::OnBack() {
    ClickSound();
    TextTips tips;
    tips.text = StrUtils::GetStr(kTextLeave);
    // Nothing is left until the prompt is confirmed; the view may be gone by then, hence the weak
    // pointer.
    tips.entAction = [weak = Weak()] {
        if (auto self = weak.lock()) (*self)->Leave();
    };
    ViewManager::Ins().open(ViewDef::CommonPrompt, ViewParams{TipsType::Text, tips});
}

void UIWaitingTeamView::OnStart() {
    ClickSound();
    WaitingTeamModel* m = Model();
    // The battle needs both players in the room; otherwise a floating text says so and no request
    // is sent.
    if (!m || m->pkList.size() < 2) {
        EventMgrHelper::Ins().PushEvent(EventDef::floating, -1, -1, StrUtils::GetStr(kTextNoMate));
        return;
    }
    // Just asks the server to begin; the view stays as it is until StartBattle is called.
    ConnectManager::Ins().Send(PkServerConst::beginQuestion, {LocalPlayer().Uid()});
}

// Leaves the room without a prompt and goes on to RinkRoom instead of the main menu.
void UIWaitingTeamView::OnPlayRoom() {
    ClickSound();
    PlayerManager::Ins().GetPlayer().SetCurrentState(PlayerState::idle);
    if (WaitingTeamModel* m = Model()) m->DropMate();
    ConnectManager::Ins().Send(PkServerConst::exitRoom, {LocalPlayer().Uid()});
    ViewManager::Ins().open(ViewDef::RinkRoom);
    CloseSelf();
    KochavaDemo::SendEvent(KochavaConst::matchroom);
    TimerManager::Ins().KillTimer(TimerID::TeamWait);
    StopInvitations();
}

// With a resting y of 100, letting go at 40 gives -60 and asks again; letting go at 60 gives -40
// and does nothing.
void UIWaitingTeamView::OnListDragEnd() {
    // Measured from where the content rests, so a list pulled down past its top by more than
    // 50 units asks for the friends again.
    if (trs_Content && trs_Content->localPosition.y - RestingY(trs_Content) < -50)
        PlayerManager::Ins().GetPlayer().InquireFriends();
}
