/*
 * Compares the packaged screen templates with a table of what each screen expects to find in them.
 * Each test walks the table, instantiates a fresh node tree per entry and checks one aspect: the
 * interface table's row, the presence and nesting of nodes, the components implied by name
 * prefixes, or button height. The trees are inspected without creating the screens, so the results
 * describe the templates themselves. A last test looks at the loading overlay's initial state.
 * Renaming a node in a template or a lookup in a screen means updating the table too.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "UiTestEnv.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/Ui.h"
#include "ui/framework/BaseEuiView.h"

namespace {

// What each screen looks up in its template: the named nodes, the hidden row templates with the
// nodes each row binds, and ancestor chains ("a>b>c": b lies under a, c under b).
struct ViewTemplateCase {
    // Its numeric value is the key used to fetch the screen's row from GuiConfig.
    ViewDef view;
    // Plays three parts: the template's file name under UI/MainUI/, the expected ResName in the
    // interface table, and the expected name of the instantiated root node.
    const char* resName;
    // Looked up from the root at whatever depth they lie. The prefix also selects the component to
    // check, while names such as Sprite1 or those starting with trs_ are checked for presence
    // only.
    std::vector<std::string> nodes;
    // Each pair is a row's name and the nodes sought beneath that row, not beneath the root. The
    // distinction matters in UIPlayerInfoView, where trs_medal_item and trs_decoration_item both
    // hold an img_heng, a btn_medal and others of the same name. These inner names take no part in
    // the prefix check.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    // Steps need not be direct parent and child, since each name is searched for anywhere below
    // the previous one. A chain may also start inside a row, as img_bronze_gold>txt_bronze_count
    // does, because its first name is searched for from the root.
    std::vector<std::string> chains;
};

// Entries follow the field order of ViewTemplateCase: view, template name, nodes, rows, chains,
// with empty braces where a screen has none. The Floating entry, for example, leads to one node
// lookup and one Text check, and to no row or chain work. A new entry is picked up by the tests
// that loop over the table, but the expected count of 18 has to be raised with it.
const std::vector<ViewTemplateCase>& Cases() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid and the tests share one copy.
    static const std::vector<ViewTemplateCase> cases = {
        {ViewDef::Loading,
         "UILoadingView",
         {"img_bg", "raw_effect", "img_wait", "txt_wait", "txt_error", "btn_retry"},
         {},
         {}},
        {ViewDef::Main,
         "UIMainView",
         {"img_bg",           "trs_fun",          "trs_play",         "btn_play",     "txt_Play",
          "trs_friends_play", "btn_friends_play", "txt_friends_play", "trs_prop",     "btn_prop",
          "txt_prop",         "trs_ranking",      "btn_ranking",      "txt_ranking",  "trs_dailytask",
          "btn_dailytask",    "txt_dailytask",    "img_reddot",       "trs_friends",  "btn_friends",
          "txt_friends",      "trs_settings",     "btn_settings",     "txt_settings", "trs_more",
          "btn_more",         "txt_more"},
         {},
         {"trs_fun>trs_play>btn_play>txt_Play", "trs_fun>trs_dailytask>btn_dailytask>txt_dailytask",
          "trs_dailytask>img_reddot", "trs_fun>trs_more>btn_more>txt_more"}},
        {ViewDef::TopInfo,
         "UITopInfoView",
         {"trs_top", "img_player_icon_up", "txt_player_name", "btn_upicon", "img_up_avatarbox", "trs_wealth",
          "trs_phy_power", "btn_phy_add", "txt_phy_count", "txt_downtime", "trs_gold", "btn_gold_add",
          "txt_gold_count", "img_player_icon_middle", "txt_player_name_middle", "img_huangguan",
          "btn_middleicon", "img_middle_avatarbox"},
         {},
         {"trs_top>img_player_icon_up>btn_upicon", "trs_top>trs_wealth>trs_phy_power>txt_downtime",
          "trs_wealth>trs_gold>txt_gold_count", "trs_top>img_player_icon_middle>img_huangguan"}},
        {ViewDef::CommonPrompt,
         "UiCommonPromptView",
         {"btn_bg",           "txt_title",          "btn_back",          "trs_text_tips",
          "trs_text_info",    "txt_text_con",       "trs_friend_invite", "trs_info",
          "txt_friend_con",   "btn_player",         "txt_player_name",   "txt_player_time",
          "trs_Login",        "trs_login_facebook", "btn_fb_Login",      "txt_login_fb",
          "trs_login_tweet",  "btn_tw_Login",       "txt_login_tw",      "trs_login_guest",
          "btn_guest_Login",  "txt_login_guest",    "trs_rewards",       "img_rewards_effect",
          "img_rewards_icon", "trs_rewards_text",   "txt_rewards_name",  "txt_rewards_count",
          "txt_medal_name",   "trs_btns",           "trs_enter",         "btn_enter",
          "trs_clean",        "btn_clean",          "trs_rewards_Btn",   "btn_rewards",
          "txt_rewards_yes"},
         {},
         {"trs_text_tips>trs_text_info>txt_text_con", "trs_friend_invite>trs_info>btn_player>txt_player_time",
          "trs_Login>trs_login_facebook>btn_fb_Login>txt_login_fb",
          "trs_Login>trs_login_tweet>btn_tw_Login>txt_login_tw",
          "trs_Login>trs_login_guest>btn_guest_Login>txt_login_guest",
          "trs_rewards>img_rewards_effect>img_rewards_icon", "trs_rewards>trs_rewards_text>txt_rewards_count",
          "trs_btns>trs_enter>btn_enter", "trs_btns>trs_clean>btn_clean",
          "trs_btns>trs_rewards_Btn>btn_rewards>txt_rewards_yes"}},
        {ViewDef::Floating, "UIFloatingView", {"txt_floating"}, {}, {}},
        {ViewDef::Setting,
         "UISettingView",
         {"btn_bg", "trs_bg", "txt_setting_title", "btn_close", "trs_sound", "txt_sound", "sli_Slider_sound",
          "btn_Toggle_sound", "img_Checkmark_sound", "img_Background_sound", "trs_music", "txt_music",
          "btn_Toggle_music", "img_Checkmark", "img_Background_music", "trs_share", "txt_share",
          "btn_facebook", "btn_twitter"},
         {},
         {"trs_bg>txt_setting_title", "trs_bg>btn_close", "trs_sound>btn_Toggle_sound>img_Checkmark_sound",
          "trs_sound>sli_Slider_sound", "trs_music>btn_Toggle_music>img_Background_music",
          "trs_share>btn_twitter"}},
        {ViewDef::BackGround,
         "UIBackgroundView",
         {"img_bg", "raw_star", "trs_sprites", "Sprite1", "Sprite2", "Sprite3", "Sprite4", "Sprite5",
          "img_bgmask", "raw_scroll2", "raw_scroll1"},
         {},
         {"trs_sprites>Sprite1", "trs_sprites>Sprite5"}},
        {ViewDef::Battle,
         "UIBattleView",
         {"btn_back",          "trs_time",
          "txt_time",          "sli_Slider_time",
          "sli_Slider_time1",  "trs_rival_list",
          "trs_rival_item",    "trs_topic",
          "img_topic_img",     "raw_topic_content",
          "img_topic_content", "raw_topic_video",
          "scr_music",         "trs_music_Viewport",
          "trs_music_Content", "txt_topic_text_midd",
          "txt_topic_text_up", "img_topic_image_midd",
          "trs_nextquestion",  "txt_question_count",
          "txt_question_type", "trs_Barrage_panle",
          "trs_barage",        "trs_area_list",
          "trs_area_item",     "trs_prop",
          "trs_prop_panle",    "btn_prop1",
          "txt_prop1",         "btn_prop2",
          "txt_prop2",         "btn_prop3",
          "txt_prop3"},
         {{"trs_rival_item",
           {"txt_rival_score", "btn_rival", "txt_rival_name", "img_avater_rival", "img_self", "img_item_bg",
            "img_huangguan"}},
          {"trs_area_item", {"btn_area", "txt_area", "img_duihao", "img_cuohao"}},
          {"trs_barage", {"img_barage", "txt_barage", "img_barage_prop"}}},
         {"trs_time>txt_time", "trs_time>sli_Slider_time1", "trs_rival_list>trs_rival_item",
          "trs_topic>img_topic_img>raw_topic_content", "img_topic_img>raw_topic_video",
          "img_topic_img>scr_music>trs_music_Viewport>trs_music_Content", "trs_topic>txt_topic_text_up",
          "trs_topic>trs_nextquestion>txt_question_type", "trs_topic>trs_Barrage_panle>trs_barage",
          "trs_area_list>trs_area_item>btn_area>txt_area", "trs_prop>trs_prop_panle>btn_prop3>txt_prop3"}},
        {ViewDef::RomFind,
         "UIRandomFindView",
         {"img_bg", "raw_animation", "img_player_icon", "img_kemp_icon_new", "img_kemp_avater",
          "txt_kemp_name", "trs_rival_points", "txt_points", "txt_search", "btn_back", "trs_ountdown",
          "img_progress", "img_ount_bg", "txt_down_time"},
         {},
         {"img_player_icon>img_kemp_icon_new", "img_player_icon>img_kemp_avater", "trs_ountdown>img_progress",
          "trs_ountdown>txt_down_time"}},
        {ViewDef::RinkRoom,
         "UIRinkedRoomView",
         {"img_bg", "btn_back", "txt_title", "trs_ranked", "img_ranked_bg", "img_gold", "txt_gold_count",
          "trs_list", "trs_list_bg", "scr_ScrollView_list", "trs_Viewport", "trs_Content", "trs_bronze_item"},
         {{"trs_bronze_item",
           {"btn_bronze", "img_gray", "btn_bronze_icon", "txt_bronze_name", "img_bronze_gold",
            "txt_bronze_count", "txt_hight_str", "txt_hight_count", "txt_demand_str", "txt_demand_count",
            "Img_bg_bg"}}},
         {"trs_ranked>img_ranked_bg>img_gold>txt_gold_count",
          "trs_list>trs_list_bg>scr_ScrollView_list>trs_Viewport>trs_Content>trs_bronze_item",
          "img_bronze_gold>txt_bronze_count"}},
        {ViewDef::WaitTeam,
         "UIWaitingTeamView",
         {"img_bg",
          "btn_back",
          "trs_list",
          "trs_list_bg",
          "scr_ScrollView_list",
          "trs_Viewport",
          "trs_Content",
          "trs_settlement_item",
          "trs_icons",
          "img_kemp_icon",
          "txt_kemp_name",
          "trs_ountdown",
          "img_progress",
          "img_ount_bg",
          "txt_down_time",
          "trs_btns",
          "trs_face",
          "btn_face",
          "trs_play",
          "btn_play",
          "img_vs_ani",
          "img_left_player",
          "img_left_item",
          "txt_left_name",
          "img_left_icon",
          "img_left_avater",
          "img_right_player",
          "img_right_item",
          "txt_right_name",
          "img_right_icon",
          "img_right_avater",
          "trs_donthave",
          "txt_donthave",
          "btn_play_room"},
         {{"trs_settlement_item",
           {"img_player_icon", "txt_player_name", "trs_send_hei", "btn_send_hei", "trs_send_low",
            "btn_send_low", "trs_states", "img_enter", "img_clean", "img_wait", "img_avater",
            "txt_downTime"}}},
         {"trs_list>trs_list_bg>scr_ScrollView_list>trs_Viewport>trs_Content>trs_settlement_item",
          "trs_icons>img_kemp_icon>txt_kemp_name", "trs_ountdown>img_ount_bg>txt_down_time",
          "trs_btns>trs_face>btn_face", "trs_btns>trs_play>btn_play",
          "img_left_player>img_left_item>txt_left_name", "img_right_player>img_right_item>img_right_avater",
          "trs_donthave>btn_play_room", "trs_send_hei>btn_send_hei", "trs_states>img_wait"}},
        {ViewDef::BeInvited,
         "UIBeInvitedView",
         {"trs_bg", "txt_title", "btn_close", "trs_info", "btn_player", "txt_player_name", "trs_btns",
          "trs_enter", "btn_enter", "trs_clean", "btn_clean"},
         {},
         {"trs_bg>trs_info>btn_player>txt_player_name", "trs_btns>trs_enter>btn_enter",
          "trs_btns>trs_clean>btn_clean"}},
        {ViewDef::Settlement,
         "UISettlementView",
         {"img_bg",
          "trs_list",
          "trs_list_bg",
          "scr_ScrollView_list",
          "trs_Viewport",
          "trs_Content",
          "trs_settlement_item",
          "trs_btnPanle",
          "trs_reset_play",
          "btn_reset_play",
          "trs_back",
          "btn_back",
          "trs_addfriend",
          "btn_addfriends",
          "trs_double",
          "btn_double",
          "txt_gold_double",
          "img_double_icon",
          "txt_score_str",
          "txt_score_count",
          "img_victory",
          "img_lose",
          "trs_icons",
          "img_kemp_icon",
          "img_kemp_title",
          "txt_kemp_name",
          "btn_kemp",
          "img_kemp_avater",
          "btn_kemp_add",
          "txt_kemp_score",
          "img_runner_up_icon",
          "img_runner_up_title",
          "txt_runner_up_name",
          "btn_runner",
          "img_runner_avater",
          "btn_runner_add",
          "txt_runner_up_score",
          "img_third_icon",
          "img_third_title",
          "txt_third_name",
          "btn_third",
          "img_third_avater",
          "btn_third_add",
          "txt_third_name_score",
          "raw_effectImage",
          "Fireworks",
          "trs_settle",
          "trs_result",
          "txt_result_score_str",
          "txt_rasult_score_count",
          "trs_victor",
          "trs_failure",
          "btn_result_back"},
         {{"trs_settlement_item",
           {"txt_level_text", "txt_player_name", "trs_score", "txt_score", "txt_gold_count",
            "img_player_icon", "btn_itemadd", "img_itemAvater"}}},
         {"trs_list>trs_list_bg>scr_ScrollView_list>trs_Viewport>trs_Content>trs_settlement_item",
          "trs_btnPanle>trs_reset_play>btn_reset_play", "trs_btnPanle>trs_back>btn_back",
          "trs_btnPanle>trs_addfriend>btn_addfriends", "trs_btnPanle>trs_double>btn_double>txt_gold_double",
          "btn_double>img_double_icon", "trs_icons>img_kemp_icon>btn_kemp_add",
          "img_runner_up_icon>txt_runner_up_score", "img_third_icon>txt_third_name_score",
          "trs_result>btn_result_back", "trs_result>txt_rasult_score_count", "trs_settle>trs_btnPanle",
          "trs_score>txt_score"}},
        {ViewDef::PropBuy,
         "UIPropBuyView",
         {"btn_back", "trs_buylist", "trs_ScrollView", "trs_Viewport", "trs_Content", "trs_propItem",
          "trs_miaoshu", "txt_miaoshu_name", "img_miaoshu_bg_effect", "img_miaoshu_icon", "txt_miaoshu",
          "btn_bg_back_miaoshu", "btn_miaoshu_back"},
         {{"trs_propItem",
           {"txt_name",      "trs_prop_info",  "trs_count",      "txt_count",    "trs_icon",
            "img_bg_effect", "img_icon",       "txt_summary1",   "txt_summary2", "trs_buy_info",
            "trs_gold",      "txt_gold_count", "trs_buy_button", "btn_buy",      "txt_buy",
            "trs_state",     "btn_state",      "txt_state",      "btn_text_con", "txt_content"}}},
         {"trs_buylist>trs_ScrollView>trs_Viewport>trs_Content>trs_propItem", "trs_miaoshu>btn_miaoshu_back",
          "trs_prop_info>trs_count>txt_count", "trs_icon>img_icon",
          "trs_buy_info>trs_buy_button>btn_buy>txt_buy", "trs_buy_info>trs_state>btn_state>txt_state",
          "btn_text_con>txt_content"}},
        {ViewDef::Task,
         "UIdailytaskView",
         {"trs_bg", "txt_title", "btn_close", "trs_list", "trs_dailytaskItem", "btn_bg"},
         {{"trs_dailytaskItem",
           {"txt_taskText", "trs_receive", "btn_receive", "txt_receivecount", "txt_process", "img_gray"}}},
         {"trs_bg>trs_list>trs_dailytaskItem", "trs_bg>btn_close",
          "trs_receive>btn_receive>txt_receivecount"}},
        {ViewDef::Ranking,
         "UIRankingView",
         {"img_bg",
          "txt_title",
          "btn_back",
          "trs_list",
          "trs_list_bg",
          "scr_ScrollView_list",
          "trs_Viewport",
          "trs_Content",
          "trs_settlement_item",
          "trs_icons",
          "img_kemp_icon",
          "img_kemp_title",
          "txt_kemp_name",
          "txt_kemp_score",
          "img_kemp_avater",
          "img_runner_up_icon",
          "img_runner_up_title",
          "txt_runner_up_name",
          "txt_runner_up_score",
          "img_up_avater",
          "img_third_icon",
          "img_third_title",
          "txt_third_name",
          "txt_third_score",
          "img_third_avater",
          "trs_self_item",
          "txt_level_self",
          "img_player_self",
          "txt_self_name",
          "txt_self_score",
          "img_self_avater"},
         {{"trs_settlement_item",
           {"img_level_icon", "img_level_icon1", "img_level_icon2", "txt_level_text", "img_player_icon",
            "txt_player_name", "txt_player_score", "img_avater", "img_bg"}}},
         {"trs_list>trs_list_bg>scr_ScrollView_list>trs_Viewport>trs_Content>trs_settlement_item",
          "trs_icons>img_kemp_icon", "trs_icons>img_third_avater", "trs_self_item>img_self_avater"}},
        {ViewDef::PlayerInfo,
         "UIPlayerInfoView",
         {"btn_back",
          "trs_player",
          "txt_name",
          "btn_iconbtn",
          "img_avater",
          "trs_infopanle",
          "btn_medal_hei",
          "txt_medal_hei",
          "btn_medal_low",
          "txt_medal_low",
          "btn_power_hei",
          "txt_power_hei",
          "btn_power_low",
          "txt_power_low",
          "btn_adornment_hei",
          "txt_adornment_hei",
          "btn_adornment_low",
          "txt_adornment_low",
          "trs_content",
          "trs_Scroll_medal",
          "trs_Viewport_medal",
          "trs_medal_content",
          "trs_medal_item",
          "trs_power_content",
          "scr_ScrollView",
          "trs_Viewport",
          "trs_Content",
          "trs_power_item1",
          "trs_Scroll_decoration",
          "trs_decoration_content",
          "trs_decoration_item",
          "trs_miaoshu",
          "txt_miaoshu_name",
          "img_miaoshu_icon",
          "txt_miaoshu",
          "btn_bg_back_miaoshu",
          "btn_miaoshu_back"},
         {{"trs_medal_item", {"img_heng", "img_shu", "txt_medal", "btn_medal", "btn_Image"}},
          {"trs_decoration_item", {"img_heng", "img_shu", "txt_medal", "btn_medal", "btn_Image"}},
          {"trs_power_item1", {"txt_power1", "txt_count_5", "sli_Slider1", "txt_count_1"}}},
         {"trs_player>txt_name", "trs_player>img_avater", "trs_infopanle>btn_medal_hei>txt_medal_hei",
          "trs_infopanle>btn_adornment_low>txt_adornment_low",
          "trs_content>trs_Scroll_medal>trs_Viewport_medal>trs_medal_content>trs_medal_item",
          "trs_content>trs_power_content>scr_ScrollView>trs_Viewport>trs_Content>trs_power_item1",
          "trs_content>trs_Scroll_decoration>trs_decoration_content>trs_decoration_item",
          "trs_miaoshu>btn_miaoshu_back", "btn_medal>btn_Image", "sli_Slider1>txt_count_1"}},
        {ViewDef::Friends,
         "UIFriendsListView",
         {"img_bg", "trs_list", "trs_list_bg", "scr_ScrollView_list", "trs_Content", "trs_friends_item",
          "btn_back", "btn_addfriend", "txt_title", "txt_prompt", "trs_donthave", "txt_donthave", "btn_play"},
         {{"trs_friends_item",
           {"txt_player_name", "btn_Player_icon", "img_online", "img_offline", "btn_item", "btn_line_send",
            "img_avater", "txt_online", "txt_offline"}}},
         {"trs_list>trs_list_bg>scr_ScrollView_list>trs_Content>trs_friends_item",
          "trs_donthave>txt_donthave", "trs_donthave>btn_play", "img_online>txt_online",
          "img_offline>txt_offline"}},
    };
    return cases;
}

// Builds a detached tree that the caller owns; in the loops below it is destroyed at the end of
// each pass, so node pointers must not be kept beyond it. UILoadingView, for example, is loaded as
// UI/MainUI/UILoadingView. A template that cannot be loaded gives null, which callers have to
// check before searching the tree.
std::unique_ptr<Node> InstantiateView(const std::string& resName) {
    auto tpl = Resources::LoadTemplate("UI/MainUI/" + resName);
    return tpl ? tpl->Instantiate() : nullptr;
}

// Cuts a chain at each '>', so trs_bg>trs_info>btn_player gives three names in order from the
// outermost to the innermost. An empty string gives no parts at all, and a chain written that way
// would pass without a single lookup. Spaces are not trimmed, so the names must be written without
// padding.
std::vector<std::string> Split(const std::string& chain) {
    std::vector<std::string> parts;
    std::stringstream ss(chain);
    for (std::string p; std::getline(ss, p, '>');) parts.push_back(p);
    return parts;
}

// Adds no state, but the inherited set-up is required: it points the engine at the packaged assets
// and parses the interface table that GuiConfig::Get reads.
class ViewTemplateTest : public UiTest {};

TEST_F(ViewTemplateTest, InterfaceTableNamesATemplateForEveryView) {
    // Guards the table itself. If an entry were dropped, the loops would simply skip that screen
    // and still pass; this count makes the loss visible.
    EXPECT_EQ(Cases().size(), 18u);
    for (const auto& c : Cases()) {
        const GuiConfigItem* row = GuiConfig::Get(static_cast<std::int32_t>(c.view));
        // The row is dereferenced next, so a missing one has to stop here. A fatal assertion
        // leaves the whole test body, which means the screens after this one go unchecked in that
        // run.
        ASSERT_NE(row, nullptr) << ViewDefName(c.view);
        EXPECT_EQ(row->ResName, c.resName);
        // Loads by the name from the interface table, whereas the other tests load by the name in
        // the case. A table row that points to a template which does not exist therefore fails
        // here.
        auto root = InstantiateView(row->ResName);
        ASSERT_NE(root, nullptr) << row->ResName;
        EXPECT_EQ(root->name(), c.resName);
        // A screen's root is stretched over its layer's canvas rather than keeping a size of its
        // own.
        EXPECT_TRUE(root->stretch) << c.resName;
    }
}

TEST_F(ViewTemplateTest, EveryTemplateHoldsEveryNodeItsScreenNames) {
    for (const auto& c : Cases()) {
        auto root = InstantiateView(c.resName);
        ASSERT_NE(root, nullptr) << c.resName;
        // Non-fatal checks, so one run reports all the missing names of a template instead of
        // stopping at the first.
        for (const std::string& name : c.nodes)
            EXPECT_NE(BaseEuiView::FindChildIn(root.get(), name), nullptr) << c.resName << ": " << name;
        for (const auto& [rowName, rowNodes] : c.rows) {
            // The row is located first and becomes the starting point for its inner names.
            // Searching for those from the root could be satisfied by a node of the same name in a
            // different row.
            Node* row = BaseEuiView::FindChildIn(root.get(), rowName);
            // Fatal because both the hidden check and the inner lookups use the pointer.
            ASSERT_NE(row, nullptr) << c.resName << ": " << rowName;
            // List rows are copied from a hidden template.
            EXPECT_FALSE(row->activeSelf()) << c.resName << ": " << rowName;
            // The message joins row and node, for example UIBattleView: trs_area_item/btn_area,
            // since the node name alone may occur in several rows.
            for (const std::string& name : rowNodes)
                EXPECT_NE(BaseEuiView::FindChildIn(row, name), nullptr)
                    << c.resName << ": " << rowName << "/" << name;
        }
        for (const std::string& chain : c.chains) {
            // Narrows from the root to each match in turn. For trs_time>txt_time, trs_time is
            // searched for under the root, then txt_time only under trs_time. A txt_time moved
            // elsewhere in the template would still pass the plain node check above but fails
            // here.
            Node* at = root.get();
            for (const std::string& name : Split(chain)) {
                // The pointer passed in is not null: it starts as the checked root, and the loop
                // ends as soon as a lookup fails.
                at = BaseEuiView::FindChildIn(at, name);
                if (!at) {
                    // Records the failure without leaving the test, and the break gives up this
                    // chain only, so the remaining chains are still followed. If txt_Play were
                    // moved out of btn_play, the message would name the chain
                    // trs_fun>trs_play>btn_play>txt_Play and say that it breaks at txt_Play.
                    ADD_FAILURE() << c.resName << ": chain " << chain << " breaks at " << name;
                    break;
                }
            }
        }
    }
}

// Covers the names in each case's nodes list. Names that appear only inside a row, such as
// btn_area, are checked for presence by the test above but not for their component.
TEST_F(ViewTemplateTest, NamedNodesCarryTheComponentTheirPrefixPromises) {
    for (const auto& c : Cases()) {
        auto root = InstantiateView(c.resName);
        ASSERT_NE(root, nullptr);
        for (const std::string& name : c.nodes) {
            Node* n = BaseEuiView::FindChildIn(root.get(), name);
            // Skipping also keeps the Get calls below from running on a null pointer.
            if (!n) continue;  // reported by the test above
            const std::string where = std::string(c.resName) + ": " + name;
            // With a start position of 0, rfind can match only at the very beginning, so this is a
            // prefix test. btn_rewards matches at 0, while trs_rewards_Btn does not match and is
            // left without a component check. The comparison is case-sensitive.
            if (name.rfind("btn_", 0) == 0) {
                EXPECT_NE(n->Get<Button>(), nullptr) << where;
            }
            if (name.rfind("txt_", 0) == 0) {
                EXPECT_NE(n->Get<Text>(), nullptr) << where;
            }
            if (name.rfind("img_", 0) == 0) {
                EXPECT_NE(n->Get<Image>(), nullptr) << where;
            }
            if (name.rfind("raw_", 0) == 0) {
                EXPECT_NE(n->Get<RawImage>(), nullptr) << where;
            }
            if (name.rfind("sli_", 0) == 0) {
                EXPECT_NE(n->Get<Slider>(), nullptr) << where;
            }
            // The prefix decides here as well: scr_ScrollView_list must carry a ScrollRect,
            // whereas trs_ScrollView in UIPropBuyView is named as a plain container and is not
            // tested for one.
            if (name.rfind("scr_", 0) == 0) {
                auto* scroll = n->Get<ScrollRect>();
                // Fatal, unlike the component checks above, because the next line reads a field
                // through this pointer.
                ASSERT_NE(scroll, nullptr) << where;
                // The component alone is not enough: it must also refer to the node whose children
                // it scrolls.
                EXPECT_NE(scroll->content, nullptr) << where;
            }
        }
    }
}

TEST_F(ViewTemplateTest, ButtonsAreLargeEnoughToTap) {
    for (const auto& c : Cases()) {
        auto root = InstantiateView(c.resName);
        ASSERT_NE(root, nullptr);
        // Walks the instantiated tree instead of the name lists, so a button need not be listed in
        // a case to be measured. The callback returns true for each node so that the walk goes on.
        root->Walk([&](Node* n) {
            // Full-screen background buttons stretch; every other button is at least 120 high.
            const bool tappable = n->Get<Button>() && !n->stretch;
            // Reads as an implication: if the node is a non-stretched button, its height must be
            // at least 120. A button 96 high makes tappable true and the comparison false, so it
            // fails; exactly 120 passes. Nodes without a Button and stretched buttons pass
            // whatever their size. The height is added to the message so that the shortfall can be
            // read from the log.
            EXPECT_TRUE(!tappable || n->size.y >= 120) << c.resName << ": " << n->name() << " " << n->size.y;
            return true;
        });
    }
}

TEST_F(ViewTemplateTest, LoadingOverlayHidesItsErrorAndRetryUntilNeeded) {
    // Only the template is instantiated and no screen code runs, so the flags checked here are the
    // ones stored in the asset. The error text and the retry button must start inactive and the
    // waiting text active, so that an overlay shown as loaded presents waiting and not failure.
    auto root = InstantiateView("UILoadingView");
    ASSERT_NE(root, nullptr);
    for (const char* name : {"txt_error", "btn_retry"}) {
        Node* n = BaseEuiView::FindChildIn(root.get(), name);
        ASSERT_NE(n, nullptr) << name;
        // Reads the node's own flag, so each of the two has to be switched off itself; hiding a
        // shared parent would not satisfy this.
        EXPECT_FALSE(n->activeSelf()) << name;
    }
    EXPECT_TRUE(BaseEuiView::FindChildIn(root.get(), "txt_wait")->activeSelf());
}

}  // namespace
