"""Shop, daily tasks, ranking, profile and friends list."""
from .uikit import *  # noqa: F401,F403


def ui_prop_buy():
    item = img("trs_propItem", (0, 0), (940, 300), ROW, [
        txt("txt_name", (0, 110), (800, 70), "", font=44),
        grp("trs_prop_info", (0, -30), (920, 220), [
            grp("trs_count", (-320, 80), (240, 50), [txt("txt_count", (0, 0), (240, 50), "", font=30,
                                                         color=CAPTION)]),
            grp("trs_icon", (-320, -20), (180, 180), [
                img("img_bg_effect", (0, 0), (180, 180), YELLOW, alpha=0.4),
                img("img_icon", (0, 0), (140, 140), WHITE),
            ]),
            # What the item does, between the icon and the price (the second line is spare).
            txt("txt_summary1", (-75, -10), (300, 200), "", font=28, align="MiddleLeft"),
            # Why the item cannot be bought now (the gold is short).
            txt("txt_summary2", (-75, -90), (300, 40), "", font=28, align="MiddleLeft", active=False,
                color=YELLOW),
            grp("trs_buy_info", (270, -20), (380, 200), [
                grp("trs_gold", (0, 60), (360, 60), [
                    img("img_price_coin", (-60, 0), (50, 50), WHITE, sprite="Texture/prop/jinbi"),
                    txt("txt_gold_count", (70, 0), (200, 60), "", font=40, color=YELLOW, align="MiddleLeft")]),
                grp("trs_buy_button", (-95, -40), (170, 120), [
                    btn("btn_buy", (0, 0), (170, 120), GREEN, [txt("txt_buy", (0, 0), (150, 100), "",
                                                                   font=36, color=SHADE)]),
                ]),
                grp("trs_state", (95, -40), (170, 120), [
                    btn("btn_state", (0, 0), (170, 120), BLUE, [txt("txt_state", (0, 0), (150, 100), "",
                                                                    font=36)]),
                ]),
            ]),
        ]),
        btn("btn_text_con", (0, -30), (920, 220), PANEL_DARK, [
            txt("txt_content", (0, 0), (880, 200), "", font=34),
        ], active=False),
    ], active=False)
    return root("UIPropBuyView", [
        full("img_bg", BG),
        # Below the top bar, which the shop keeps open without its portrait.
        back_button((-440, 650)),
        txt("txt_shop_title", (0, 650), (600, 100), "Shop", font=56),
        grp("trs_buylist", (0, -150), (1000, 1440), [
            node("trs_ScrollView", (0, 0), (980, 1420), [
                grp("trs_Viewport", (0, 0), (980, 1420), [
                    grp("trs_Content", (0, 0), (980, 1420), [item]),
                ]),
            ], image={"color": PANEL_DARK, "raycast": True},
                scroll={"content": "trs_Viewport/trs_Content", "vertical": True}),
        ]),
        grp("trs_miaoshu", (0, 0), (W, H), [
            full_btn("btn_bg_back_miaoshu"),
            img("img_miaoshu_panel", (0, 0), (860, 900), PANEL, [
                txt("txt_miaoshu_name", (0, 360), (700, 100), "", font=52),
                img("img_miaoshu_bg_effect", (0, 120), (340, 340), YELLOW, alpha=0.4),
                img("img_miaoshu_icon", (0, 120), (240, 240), WHITE),
                txt("txt_miaoshu", (0, -170), (780, 220), "", font=38),
                btn("btn_miaoshu_back", (0, -360), (360, 130), BLUE, label="OK"),
            ], raycast=True),
        ], active=False),
    ])


def ui_daily_task():
    item = img("trs_dailytaskItem", (0, 0), (820, 170), ROW, [
        txt("txt_taskText", (-150, 20), (500, 70), "", font=34, align="MiddleLeft"),
        txt("txt_process", (-150, -45), (500, 50), "", font=32, align="MiddleLeft"),
        grp("trs_receive", (280, 0), (240, 140), [
            btn("btn_receive", (0, 0), (240, 140), YELLOW, [
                img("img_reward_coin", (-70, 0), (64, 64), WHITE, sprite="Texture/prop/jinbi"),
                txt("txt_receivecount", (35, 0), (150, 100), "", font=40, color=SHADE),
            ]),
            # Not yet reached: dimmed. Claimed: dimmed and says so.
            img("img_gray", (0, 0), (240, 140), SHADE, alpha=0.55, active=False, children=[
                txt("txt_task_state", (0, 0), (230, 70), "", font=32, active=False,
                    image={"color": SHADE, "alpha": 0.8, "raycast": False}),
            ]),
        ]),
    ], active=False)
    return root("UIdailytaskView", [
        full_btn("btn_bg"),
        img("trs_bg", (0, 0), (900, 1300), PANEL, [
            txt("txt_title", (0, 560), (600, 110), "", font=56),
            btn("btn_close", (390, 580), (120, 120), RED, label="X"),
            grp("trs_list", (0, -60), (840, 1100), [item]),
        ], raycast=True),
    ])


def ui_ranking():
    row = img("trs_settlement_item", (0, 0), (940, 160), ROW, [
        img("img_bg", (0, 0), (940, 160), ROW),
        img("img_level_icon", (-400, 0), (90, 90), YELLOW, active=False),
        img("img_level_icon1", (-400, 0), (90, 90), GRAY, active=False),
        img("img_level_icon2", (-400, 0), (90, 90), "#CA795F", active=False),
        txt("txt_level_text", (-400, 0), (110, 80), "", font=44),
        btn("img_player_icon", (-260, 0), (120, 120), WHITE, [
            img("img_avater", (0, 0), (140, 140), WHITE, alpha=0.9),
        ]),
        txt("txt_player_name", (0, 0), (320, 70), "", font=38, align="MiddleLeft"),
        txt("txt_player_score", (340, 0), (200, 70), "", font=38, color=YELLOW),
    ], active=False)

    def podium(icon, title_name, name, score, avater, pos, color):
        return btn(icon, pos, (200, 200), WHITE, [
            img(avater, (0, 0), (220, 220), WHITE, alpha=0.9),
            img(title_name, (0, 140), (200, 60), color),
            txt(name, (0, -140), (300, 50), "", font=32),
            txt(score, (0, -190), (300, 50), "", font=32, color=YELLOW),
        ])
    return root("UIRankingView", [
        full("img_bg", BG),
        title("txt_title"),
        back_button(),
        grp("trs_icons", (0, 480), (1000, 560), [
            podium("img_kemp_icon", "img_kemp_title", "txt_kemp_name", "txt_kemp_score", "img_kemp_avater",
                   (0, 80), YELLOW),
            podium("img_runner_up_icon", "img_runner_up_title", "txt_runner_up_name", "txt_runner_up_score",
                   "img_up_avater", (-330, 0), GRAY),
            podium("img_third_icon", "img_third_title", "txt_third_name", "txt_third_score",
                   "img_third_avater", (330, 0), "#CA795F"),
        ]),
        grp("trs_list", (0, -330), (1000, 860), [
            img("trs_list_bg", (0, 0), (1000, 860), PANEL, [
                scroll_list("scr_ScrollView_list", (0, 0), (980, 840), [row], content_height=1500),
            ]),
        ]),
        img("trs_self_item", (0, -860), (1000, 170), YELLOW, [
            txt("txt_level_self", (-410, 0), (110, 80), "", font=44, color=SHADE),
            img("img_player_self", (-260, 0), (130, 130), WHITE, [
                img("img_self_avater", (0, 0), (150, 150), WHITE, alpha=0.9),
            ]),
            txt("txt_self_name", (0, 0), (320, 70), "", font=38, color=SHADE, align="MiddleLeft"),
            txt("txt_self_score", (340, 0), (200, 70), "", font=38, color=SHADE),
        ]),
    ])


def medal_like(name):
    return img(name, (0, 0), (300, 340), ROW, [
        img("img_heng", (0, -150), (280, 10), GRAY),
        img("img_shu", (145, 0), (10, 320), GRAY),
        btn("btn_medal", (0, 40), (200, 200), PANEL_DARK, [
            img("btn_Image", (0, 0), (180, 180), WHITE),
        ]),
        txt("txt_medal", (0, -100), (280, 50), "", font=30),
        # Not earned yet: a lock and how far along the player is.
        img("img_entry_lock", (80, 120), (60, 60), WHITE, sprite="Texture/Common/lock", active=False),
        txt("txt_entry_progress", (0, -138), (280, 36), "", font=24, color=YELLOW, active=False),
    ], active=False)


def ui_player_info():
    def tab(key, x, caption_hei, caption_low):
        return [
            btn("btn_%s_hei" % key, (x, 0), (300, 130), YELLOW,
                [txt(caption_hei, (0, 0), (280, 110), "", font=42, color=SHADE)]),
            btn("btn_%s_low" % key, (x, 0), (300, 130), PANEL_DARK,
                [txt(caption_low, (0, 0), (280, 110), "", font=42)]),
        ]
    power_item = img("trs_power_item1", (0, 0), (920, 150), ROW, [
        txt("txt_power1", (-250, 0), (380, 80), "", font=38, align="MiddleLeft"),
        txt("txt_count_5", (260, 0), (360, 80), "", font=40, color=YELLOW),
        # The track is the slider's own image; the fill child shows the rate.
        # The track is the slider's own image; the fill child shows the rate, the percentage
        # stands left of the track.
        sli("sli_Slider1", (250, 0), (360, 44), value=0, children=[
            img("img_rate_fill", (0, 0), (360, 44), GREEN),
            txt("txt_count_1", (-250, 0), (120, 60), "", font=38, color=YELLOW),
        ], active=False),
    ], active=False)
    return root("UIPlayerInfoView", [
        full("img_bg", BG),
        # Below the top bar, which the profile keeps open without its portrait.
        back_button((-440, 650)),
        grp("trs_player", (0, 560), (1000, 360), [
            btn("btn_iconbtn", (0, 40), (220, 220), WHITE),
            img("img_avater", (0, 40), (250, 250), WHITE, alpha=0.9),
            txt("txt_name", (0, -130), (700, 80), "", font=48),
        ]),
        grp("trs_infopanle", (0, 300), (1000, 150),
            tab("medal", -330, "txt_medal_hei", "txt_medal_low")
            + tab("power", 0, "txt_power_hei", "txt_power_low")
            + tab("adornment", 330, "txt_adornment_hei", "txt_adornment_low")),
        grp("trs_content", (0, -360), (1000, 1200), [
            node("trs_Scroll_medal", (0, 0), (980, 1180), [
                grp("trs_Viewport_medal", (0, 0), (980, 1180), [
                    grp("trs_medal_content", (0, 0), (980, 1180), [medal_like("trs_medal_item")]),
                ]),
            ], image={"color": PANEL_DARK, "raycast": True},
                scroll={"content": "trs_Viewport_medal/trs_medal_content", "vertical": True}),
            grp("trs_power_content", (0, 0), (980, 1180), [
                scroll_list("scr_ScrollView", (0, 0), (980, 1180), [power_item]),
            ], active=False),
            node("trs_Scroll_decoration", (0, 0), (980, 1180), [
                grp("trs_decoration_content", (0, 0), (980, 1180), [medal_like("trs_decoration_item")]),
            ], image={"color": PANEL_DARK, "raycast": True},
                scroll={"content": "trs_decoration_content", "vertical": True}, active=False),
        ]),
        grp("trs_miaoshu", (0, 0), (W, H), [
            full_btn("btn_bg_back_miaoshu"),
            img("img_miaoshu_panel", (0, 0), (860, 900), PANEL, [
                txt("txt_miaoshu_name", (0, 360), (700, 100), "", font=52),
                img("img_miaoshu_icon", (0, 120), (260, 260), WHITE),
                txt("txt_miaoshu", (0, -170), (780, 220), "", font=38),
                btn("btn_miaoshu_back", (0, -360), (360, 130), BLUE, label="OK"),
            ], raycast=True),
        ], active=False),
    ])


def ui_friends_list():
    row = img("trs_friends_item", (0, 0), (940, 170), ROW, [
        btn("btn_item", (0, 0), (940, 170), ROW),
        btn("btn_Player_icon", (-370, 0), (130, 130), WHITE, [
            img("img_avater", (0, 0), (150, 150), WHITE, alpha=0.9),
        ]),
        txt("txt_player_name", (-115, 0), (310, 70), "", font=40, align="MiddleLeft"),
        img("img_online", (200, 0), (240, 70), GREEN, [txt("txt_online", (18, 0), (190, 60), "", font=30,
                                                            color=SHADE)]),
        img("img_offline", (200, 0), (240, 70), GRAY, [txt("txt_offline", (18, 0), (190, 60), "", font=30,
                                                             color=WHITE)]),
        btn("btn_line_send", (400, 0), (120, 120), BLUE, label=">"),
    ], active=False)
    return root("UIFriendsListView", [
        full("img_bg", BG),
        btn("btn_back", (-440, 860), (160, 120), BLUE_DARK, label="<"),
        title("txt_title"),
        btn("btn_addfriend", (420, 860), (180, 120), GREEN, label="+"),
        txt("txt_prompt", (0, 730), (900, 80), "", font=34),
        grp("trs_list", (0, -160), (1000, 1560), [
            img("trs_list_bg", (0, 0), (1000, 1560), PANEL, [
                scroll_list("scr_ScrollView_list", (0, 0), (980, 1540), [row], viewport=None,
                            content_height=2000),
            ]),
        ]),
        grp("trs_donthave", (0, -160), (1000, 1000), [
            txt("txt_donthave", (0, 150), (900, 200), "", font=44),
            btn("btn_play", (0, -150), (420, 140), YELLOW, label="Play"),
        ], active=False),
    ])
