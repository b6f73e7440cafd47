"""The friends' waiting room, the invitation and the settlement."""
from .uikit import *  # noqa: F401,F403


def ui_waiting_team():
    row = img("trs_settlement_item", (0, 0), (940, 170), ROW, [
        img("img_player_icon", (-380, 0), (130, 130), WHITE, [
            img("img_avater", (0, 0), (150, 150), WHITE, alpha=0.9),
        ]),
        txt("txt_player_name", (-100, 0), (380, 70), "", font=40, align="MiddleLeft"),
        grp("trs_send_hei", (330, 0), (240, 130), [btn("btn_send_hei", (0, 0), (240, 130), GREEN,
                                                       label="Invite", label_font=38)]),
        grp("trs_send_low", (330, 0), (240, 130), [btn("btn_send_low", (0, 0), (240, 130), GRAY,
                                                       label="Invite", label_font=38)], active=False),
        grp("trs_states", (160, 0), (100, 100), [
            img("img_enter", (0, 0), (80, 80), GREEN, active=False),
            img("img_clean", (0, 0), (80, 80), RED, active=False),
            img("img_wait", (0, 0), (80, 80), YELLOW, active=False),
        ]),
        txt("txt_downTime", (160, -60), (100, 50), "5", font=32, active=False),
    ], active=False)
    panel = lambda side, x, y: img("img_%s_player" % side, (x, y), (480, 200), PANEL_DARK, [
        img("img_%s_item" % side, (0, 0), (460, 180), ROW, [
            img("img_%s_icon" % side, (-150, 0), (140, 140), WHITE),
            img("img_%s_avater" % side, (-150, 0), (160, 160), WHITE, alpha=0.9),
            txt("txt_%s_name" % side, (70, 0), (260, 70), "", font=38),
        ]),
    ])
    return root("UIWaitingTeamView", [
        full("img_bg", BG),
        back_button(),
        grp("trs_icons", (0, 860), (200, 200), [
            img("img_kemp_icon", (0, 0), (120, 120), WHITE, [
                txt("txt_kemp_name", (0, -80), (300, 40), "", font=28),
            ]),
        ], active=False),
        panel("left", -480, 480),
        panel("right", 480, 355),
        img("img_vs_ani", (0, 420), (260, 260), RED, [txt("txt_vs", (0, 0), (200, 200), "", font=96, color=INK)],  # the picture says VS
            active=False),
        grp("trs_ountdown", (380, 870), (160, 160), [
            img("img_progress", (0, 0), (140, 140), PANEL_DARK),
            img("img_ount_bg", (0, 0), (120, 120), BLUE, [
                txt("txt_down_time", (0, 0), (120, 100), "0", font=52),
            ]),
        ]),
        txt("txt_waited_label", (330, 768), (400, 40), "Seconds waited", font=26, color=CAPTION,
            align="MiddleRight"),
        grp("trs_list", (0, -300), (1000, 1000), [
            img("trs_list_bg", (0, 0), (1000, 1000), PANEL, [
                scroll_list("scr_ScrollView_list", (0, 0), (980, 980), [row], content_height=1800),
            ]),
        ]),
        grp("trs_donthave", (0, -300), (1000, 1000), [
            txt("txt_donthave", (0, 150), (900, 200), "", font=44),
            btn("btn_play_room", (0, -150), (420, 140), YELLOW, label="Play"),
        ], active=False),
        grp("trs_btns", (0, -880), (1000, 150), [
            grp("trs_face", (-250, 0), (420, 140), [btn("btn_face", (0, 0), (420, 140), BLUE_DARK,
                                                        label="Invite friends")]),
            grp("trs_play", (250, 0), (420, 140), [btn("btn_play", (0, 0), (420, 140), YELLOW,
                                                       label="Start")]),
        ]),
    ])


def ui_be_invited():
    return root("UIBeInvitedView", [
        full_btn("img_shade"),
        img("trs_bg", (0, 0), (900, 800), PANEL, [
            txt("txt_title", (0, 320), (700, 100), "Invitation", font=52),
            btn("btn_close", (390, 340), (120, 120), RED, label="X"),
            grp("trs_info", (0, 40), (800, 400), [
                btn("btn_player", (0, 40), (200, 200), WHITE, [
                    txt("txt_player_name", (0, -140), (500, 60), "", font=40),
                ]),
            ]),
            grp("trs_btns", (0, -290), (800, 150), [
                grp("trs_enter", (-200, 0), (320, 140), [btn("btn_enter", (0, 0), (320, 140), GREEN,
                                                             label="Accept")]),
                grp("trs_clean", (200, 0), (320, 140), [btn("btn_clean", (0, 0), (320, 140), RED,
                                                             label="Refuse")]),
            ]),
        ]),
    ])


def podium_block(icon, title_name, name, button, avater, add, score, pos, color):
    return img(icon, pos, (280, 420), PANEL_DARK, [
        img(title_name, (0, 180), (200, 40), color),
        btn(button, (0, 85), (140, 140), WHITE, [
            img(avater, (0, 0), (160, 160), WHITE, alpha=0.9),
        ]),
        txt(name, (0, -10), (270, 40), "", font=30),
        txt(score, (0, -52), (270, 40), "", font=32, color=YELLOW),
        btn(add, (0, -142), (200, 120), GREEN, label="Add", label_font=36),
    ])


def ui_settlement():
    row = img("trs_settlement_item", (0, 0), (940, 160), ROW, [
        # Marks the local player's own row.
        img("img_row_self", (-462, 0), (16, 160), GREEN, active=False),
        txt("txt_level_text", (-410, 0), (90, 80), "", font=48),
        img("img_player_icon", (-290, 0), (120, 120), WHITE, [
            img("img_itemAvater", (0, 0), (140, 140), WHITE, alpha=0.9),
        ]),
        txt("txt_player_name", (-40, 0), (320, 70), "", font=38, align="MiddleLeft"),
        grp("trs_score", (200, 0), (160, 70), [txt("txt_score", (0, 0), (160, 70), "", font=38)]),
        txt("txt_gold_count", (200, -50), (160, 40), "", font=28, color=YELLOW, active=False),
        btn("btn_itemadd", (380, 0), (160, 120), GREEN, label="Add", label_font=34),
    ], active=False)
    settle = grp("trs_settle", (0, 0), (W, H), [
        img("img_victory", (0, 780), (600, 200), YELLOW, [txt("txt_victory", (0, 0), (560, 160),
                                                              "Victory", font=80, color=SHADE)]),
        img("img_lose", (0, 780), (600, 200), GRAY, [txt("txt_lose", (0, 0), (560, 160), "Defeat",
                                                         font=80, color=WHITE)], active=False),
        grp("trs_icons", (0, 360), (1000, 520), [
            podium_block("img_kemp_icon", "img_kemp_title", "txt_kemp_name", "btn_kemp", "img_kemp_avater",
                         "btn_kemp_add", "txt_kemp_score", (0, 40), YELLOW),
            podium_block("img_runner_up_icon", "img_runner_up_title", "txt_runner_up_name", "btn_runner",
                         "img_runner_avater", "btn_runner_add", "txt_runner_up_score", (-330, -20), GRAY),
            podium_block("img_third_icon", "img_third_title", "txt_third_name", "btn_third",
                         "img_third_avater", "btn_third_add", "txt_third_name_score", (330, -20),
                         "#CA795F"),
        ]),
        grp("trs_list", (0, -260), (1000, 560), [
            img("trs_list_bg", (0, 0), (1000, 560), PANEL, [
                scroll_list("scr_ScrollView_list", (0, 0), (980, 540), [row], content_height=900),
            ]),
        ]),
        txt("txt_score_str", (-200, -590), (300, 70), "Score", font=40),
        txt("txt_score_count", (100, -590), (300, 70), "", font=44, color=YELLOW),
        grp("trs_btnPanle", (0, -800), (1040, 260), [
            grp("trs_back", (-380, 0), (240, 140), [btn("btn_back", (0, 0), (240, 140), BLUE_DARK,
                                                        label="Back", label_font=36)]),
            grp("trs_reset_play", (-120, 0), (240, 140), [btn("btn_reset_play", (0, 0), (240, 140), YELLOW,
                                                              label="Play again", label_font=34)]),
            grp("trs_addfriend", (130, 0), (240, 140), [btn("btn_addfriends", (0, 0), (240, 140), GREEN,
                                                            label="Friends", label_font=36)]),
            grp("trs_double", (390, 0), (240, 140), [
                btn("btn_double", (0, 0), (240, 140), YELLOW, [
                    txt("txt_gold_double", (20, 0), (160, 80), "", font=40, color=SHADE),
                    img("img_double_icon", (-80, 0), (60, 60), "#B2810C", active=False),
                ]),
            ]),
        ]),
    ], active=False)
    def stat(name, label, y, value_colour=WHITE, icon=None):
        """One line of the result: caption on the left, value on the right."""
        kids = [txt("txt_result_%s_str" % name, (-170, 0), (420, 70), label, font=40, align="MiddleLeft",
                    color=CAPTION),
                txt("txt_result_%s" % name, (240, 0), (300, 70), "", font=46, color=value_colour,
                    align="MiddleRight")]
        if icon:
            kids.append(img("img_result_%s_icon" % name, (50, 0), (60, 60), WHITE, sprite=icon))
        return grp("trs_result_%s" % name, (0, y), (820, 76), kids)

    result = grp("trs_result", (0, 0), (W, H), [
        img("img_result_bg", (0, 40), (900, 1140), PANEL),
        grp("trs_victor", (0, 470), (800, 200), [
            txt("txt_victor", (0, 0), (800, 180), "Victory!", font=96, color=YELLOW),
        ]),
        grp("trs_failure", (0, 470), (800, 200), [
            txt("txt_failure", (0, 0), (800, 180), "Defeat", font=96, color=GRAY),
        ], active=False),
        # "2nd of 8", or tied.
        txt("txt_result_place", (0, 330), (820, 80), "", font=56),
        stat("points", "Battle points", 220, YELLOW),
        stat("right", "Right answers", 140),
        stat("gold", "Gold won", 60, YELLOW, icon="Texture/prop/jinbi"),
        txt("txt_result_score_str", (-170, -20), (420, 70), "Score", font=40, align="MiddleLeft",
            color=CAPTION),
        txt("txt_rasult_score_count", (240, -20), (300, 70), "", font=46, color=YELLOW, align="MiddleRight"),
        # The new level when the ranking score moved it.
        grp("trs_result_level", (0, -120), (820, 110), [
            txt("txt_result_level", (0, 26), (820, 56), "", font=38, color=GREEN),
            sli("sli_result_level", (0, -30), (700, 26), children=[
                img("img_result_level_fill", (0, 0), (700, 26), GREEN),
            ]),
        ], active=False),
        btn("btn_result_back", (0, -400), (420, 150), BLUE_DARK, label="Continue"),
    ])
    return root("UISettlementView", [
        full("img_bg", BG),
        raw("raw_effectImage", (0, 500), (900, 600)),
        settle,
        result,
        node("Fireworks", (0, 500), (1000, 800), [], active=False, gif={"file": ""},
             raw={"color": WHITE}),
    ])
