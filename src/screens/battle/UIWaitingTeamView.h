#pragma once
// The friends' waiting room: friend rows with invite buttons, the two contenders side by side,
// the waiting-seconds counter and, for the room's owner, the start and social invite buttons.
// Opened with [waitType, room id]; the first question starts the versus animation and then the
// battle. Main thread only. Built once at start-up by UIWaitingTeamViewController and kept for
// the whole run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/battle/WaitingTeamModel.h"
#include "ui/framework/BaseEuiView.h"

class UIWaitingTeamView;
class MyScrollview;

// One friend row: a copy of the hidden template under trs_Content. Rows are reused across
// openings; a row is bound to its friend by id, so timers look the row up again on each tick.
class TeamItem {
  public:
    TeamItem(UIWaitingTeamView* owner, Node* entity);

    // Binds the row to `player` and shows it as its state says (hidden while the friend is offline).
    void UpdateUI(const TeamPlayer& player, const std::string& roomid);
    // true: refresh from the state; false: only the greyed invite button (another invitation
    // is pending).
    void SetBtnState(bool flag);
    // Shown only while the friend is not offline.
    void UpdateOnline();
    // The live invite button: invitation, count-down and its timer.
    void OnInvite();
    // One count-down step of the invitation timer.
    void InviteTick();

    Node* entity = nullptr;
    Node* parent = nullptr;
    std::int32_t friendId = 0;  // the friend this row shows (con)
    std::string roomid;
    int timer = 5;                   // invitation count-down, seconds
    float time = 0;                  // kept for the record; not read
    std::int32_t inviteTimerId = 0;  // the running count-down's timer, 0 when none

    Node* img_player_icon = nullptr;
    Node* txt_player_name = nullptr;
    Node* trs_send_hei = nullptr;
    Node* btn_send_hei = nullptr;
    Node* trs_send_low = nullptr;
    Node* btn_send_low = nullptr;
    Node* trs_states = nullptr;
    Node* img_enter = nullptr;
    Node* img_clean = nullptr;
    Node* img_wait = nullptr;
    Node* img_avater = nullptr;
    Node* txt_downTime = nullptr;

  private:
    TeamPlayer* con() const;
    void ShowState(TeamState state);

    UIWaitingTeamView* owner_ = nullptr;
};

class UIWaitingTeamView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    // Texts this screen shows.
    static constexpr std::int32_t kTextLeave = 64;   // leave the room?
    static constexpr std::int32_t kTextNoMate = 65;  // two players are needed
    static constexpr std::int32_t kTextNoFriends = 92;
    static constexpr std::int32_t kTextPlay = 1;
    static constexpr std::int32_t kTextInvite = 400;
    static constexpr std::int32_t kTextWaited = 530;    // "Seconds waited"
    static constexpr std::int32_t kTextInvited = 531;   // "invited"
    static constexpr std::int32_t kTextJoined = 532;    // "joined"
    static constexpr std::int32_t kTextDeclined = 533;  // "declined"
    static constexpr std::int32_t kTextStart = 401;
    static constexpr std::int32_t kTextInviteFriends = 402;

    void initUI() override;
    // [waitType, room id]: starts the room (model), closes the top bar, Init, UpdateUI.
    void open(const ViewParams& args) override;
    // Closed from outside while still waiting (the server removed the player from the room):
    // the room is over on this side too, and with nothing else on screen the menu comes back.
    void close(const ViewParams& args) override;

    // The waiting-seconds counter, the panels' start positions, the versus picture hidden.
    void Init();
    // Rows, owner buttons and the two contenders' panels from the model.
    void UpdateUI();
    // The first question arrived: versus animation, then the battle after one second.
    void StartBattle(std::int32_t questionId, std::int32_t mark);
    // Every row's SetBtnState.
    void SetBtnStates(bool flag);
    // Every row re-evaluates its online visibility.
    void UpdateTeamState();
    // Leaves the room for the main menu (the back prompt's confirm action).
    void Leave();

    WaitingTeamModel* Model() const;
    // A handle for actions that may run after this view is gone (timers).
    std::weak_ptr<UIWaitingTeamView*> Weak() const;
    // The row bound to that friend, or null.
    TeamItem* FindItem(std::int32_t friendId);
    // Kills every row's pending invitation count-down.
    void StopInvitations();

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* btn_back = nullptr;
    Node* trs_list = nullptr;
    Node* trs_list_bg = nullptr;
    Node* scr_ScrollView_list = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_settlement_item = nullptr;
    Node* trs_icons = nullptr;
    Node* img_kemp_icon = nullptr;
    Node* txt_kemp_name = nullptr;
    Node* trs_ountdown = nullptr;
    Node* img_progress = nullptr;
    Node* img_ount_bg = nullptr;
    Node* txt_down_time = nullptr;
    Node* txt_waited_label = nullptr;  // says what the seconds box counts
    Node* trs_btns = nullptr;
    Node* trs_face = nullptr;
    Node* btn_face = nullptr;
    Node* trs_play = nullptr;
    Node* btn_play = nullptr;
    Node* img_vs_ani = nullptr;
    Node* img_left_player = nullptr;
    Node* img_left_item = nullptr;
    Node* txt_left_name = nullptr;
    Node* img_left_icon = nullptr;
    Node* img_left_avater = nullptr;
    Node* img_right_player = nullptr;
    Node* img_right_item = nullptr;
    Node* txt_right_name = nullptr;
    Node* img_right_icon = nullptr;
    Node* img_right_avater = nullptr;
    Node* trs_donthave = nullptr;
    Node* txt_donthave = nullptr;
    Node* btn_play_room = nullptr;

    int timer = 0;                                 // seconds waited
    std::vector<std::unique_ptr<TeamItem>> items;  // rows, reused across openings
    std::vector<Node*> icons;                      // never filled
    MyScrollview* myScroll = nullptr;              // drag-end hook of the friend list

  private:
    void CloseSelf();
    void OnStart();
    void OnBack();
    void OnPlayRoom();
    void OnListDragEnd();
    void ShowPanel(Node* panel, Node* name, Node* icon, Node* frame, const Player* p, Vec2 shown,
                   Vec2 hidden);

    // Timers and tweens outlive a closed view in their managers' lists; they hold this weakly.
    std::shared_ptr<UIWaitingTeamView*> self_ = std::make_shared<UIWaitingTeamView*>(this);
    std::int32_t versusTimerId_ = 0;
    bool closingOurselves_ = false;  // the room's own buttons or the battle close it
};
