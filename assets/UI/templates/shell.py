"""Main menu, top bar, prompt, floating messages, settings, loading and background."""
from .uikit import *  # noqa: F401,F403


def ui_loading():
    return root("UILoadingView", [
        full("img_bg", BG, raycast=True),
        raw("raw_effect", (0, 200), (600, 600)),
        img("img_wait", (0, -200), (160, 160), BLUE),
        txt("txt_wait", (0, -340), (800, 80), "Loading...", font=44),
        txt("txt_error", (0, -480), (900, 120), "No network connection. Please check your network.",
            font=40, color=RED, active=False),
        btn("btn_retry", (0, -640), (360, 130), BLUE, active=False, label="Retry"),
    ])


def ui_main():
    # Two wide entries for the battles on top, the other six in a grid of two below; each button
    # sits on a darker plate offset downwards (a pressed-key look). The backdrop shows through.
    entries = [("play", "txt_Play"), ("friends_play", "txt_friends_play"), ("prop", "txt_prop"),
               ("ranking", "txt_ranking"), ("dailytask", "txt_dailytask"),
               ("friends", "txt_friends"), ("settings", "txt_settings"), ("more", "txt_more")]
    wide = {"play": ((0, 470), (900, 230), YELLOW, "#B2810C", "#5A3A00"),
            "friends_play": ((0, 200), (900, 200), GREEN, "#3E9A35", "#154A10")}
    fun = []
    for i, (x, caption) in enumerate(entries):
        if x in wide:
            pos, size, colour, plate, ink = wide[x]
        else:
            col, rowi = (i - 2) % 2, (i - 2) // 2
            pos, size, colour, plate, ink = ((-230 + col * 460, -40 - rowi * 230), (430, 190), BLUE,
                                             BLUE_DARK, WHITE)
        kids = [img("img_%s_plate" % x, (0, -12), size, plate),
                btn("btn_" + x, (0, 0), size, colour,
                    [txt(caption, (0, 0), (size[0] - 40, 100), "", font=60 if x in wide else 50,
                         color=ink)])]
        if x == "dailytask":
            kids.append(img("img_reddot", (size[0] / 2 - 30, size[1] / 2 - 30), (60, 60), WHITE,
                            sprite="Texture/Common/reddot", active=False))
        fun.append(grp("trs_" + x, pos, size, kids))
    return root("UIMainView", [
        full("img_bg", BG, alpha=0),
        # The title logo in the player's language (the screen picks the picture); the plain
        # word stays for a build without the pictures.
        txt("txt_game_title", (0, 600), (900, 140), "QUIZ BATTLE", font=96, color=YELLOW, active=False),
        img("img_game_logo", (0, 600), (900, 220), WHITE, sprite="Texture/Common/logo_en"),
        grp("trs_fun", (0, -80), (1000, 1300), fun),
    ])


def ui_top_info():
    up = portrait("img_player_icon_up", (-430, 10), (150, 150), [
        btn("btn_upicon", (0, 0), (140, 140), WHITE, sprite="Texture/Icon/icon1"),
        img("img_up_avatarbox", (0, 0), (170, 170), WHITE, sprite="Texture/IconBox/box1"),
        # Kept inside the screen's left edge; a long name wraps to a second, smaller line.
        txt("txt_player_name", (10, -100), (210, 56), "", font=26),
    ])
    up["image"]["alpha"] = 0  # the portrait button draws the picture
    wealth = grp("trs_wealth", (75, 0), (780, 140), [
        grp("trs_phy_power", (-225, 0), (330, 130), [
            img("img_phy_bg", (-10, 0), (300, 84), PANEL_DARK),
            img("img_phy_icon", (-140, 0), (90, 90), WHITE, sprite="Texture/Common/life"),
            txt("txt_phy_count", (-20, 12), (150, 56), "", font=40),
            txt("txt_downtime", (-20, -26), (150, 34), "", font=26, color=GRAY),
            btn("btn_phy_add", (125, 0), (120, 120), GREEN, label="+", label_font=80),
        ]),
        grp("trs_gold", (225, 0), (330, 130), [
            img("img_gold_bg", (-10, 0), (300, 84), PANEL_DARK),
            img("img_gold_icon", (-140, 0), (90, 90), WHITE, sprite="Texture/prop/jinbi"),
            txt("txt_gold_count", (-20, 0), (150, 60), "", font=40, color=YELLOW),
            btn("btn_gold_add", (125, 0), (120, 120), YELLOW, label="+", label_font=80),
        ]),
    ])
    middle = portrait("img_player_icon_middle", (0, -260), (200, 200), [
        btn("btn_middleicon", (0, 0), (190, 190), WHITE, sprite="Texture/Icon/icon1"),
        img("img_middle_avatarbox", (0, 0), (220, 220), WHITE, sprite="Texture/IconBox/box1"),
        img("img_huangguan", (0, 130), (100, 60), WHITE, sprite="Texture/Common/huangguan"),
        txt("txt_player_name_middle", (0, -140), (400, 60), "", font=36),
    ], )
    middle["image"]["alpha"] = 0
    middle["active"] = False
    return root("UITopInfoView", [
        grp("trs_top", (0, 850), (W, 220), [
            img("img_top_bg", (0, 0), (W, 220), PANEL_DARK, alpha=0.85),
            img("img_top_line", (0, -108), (W, 6), BLUE),
            up, wealth, middle,
        ]),
    ])


def ui_common_prompt():
    return root("UiCommonPromptView", [
        full_btn("btn_bg"),
        img("img_panel", (0, 0), (920, 1000), PANEL, [
            # Titles come from callers too (a friend's request): two lines fit beside the X.
            txt("txt_title", (0, 410), (640, 130), "", font=48),
            btn("btn_back", (400, 430), (120, 120), RED, label="X"),
            grp("trs_text_tips", (0, 60), (840, 560), [
                grp("trs_text_info", (0, 0), (840, 560), [
                    txt("txt_text_con", (0, 0), (820, 540), "", font=44),
                ]),
            ], active=False),
            grp("trs_friend_invite", (0, 60), (840, 560), [
                grp("trs_info", (0, 0), (840, 560), [
                    txt("txt_friend_con", (0, 210), (800, 100), "", font=40),
                    btn("btn_player", (0, 20), (200, 200), WHITE, [
                        txt("txt_player_name", (0, -140), (500, 60), "", font=40),
                        txt("txt_player_time", (180, 80), (100, 80), "5", font=52, color=YELLOW),
                    ]),
                ]),
            ], active=False),
            grp("trs_Login", (0, -40), (840, 700), [
                grp("trs_login_facebook", (0, 200), (700, 150), [
                    btn("btn_fb_Login", (0, 0), (700, 140), "#3B5998",
                        [txt("txt_login_fb", (0, 0), (660, 120), "", font=44)]),
                ]),
                grp("trs_login_tweet", (0, 20), (700, 150), [
                    btn("btn_tw_Login", (0, 0), (700, 140), "#1DA1F2",
                        [txt("txt_login_tw", (0, 0), (660, 120), "", font=44)]),
                ]),
                grp("trs_login_guest", (0, -160), (700, 150), [
                    btn("btn_guest_Login", (0, 0), (700, 140), GRAY,
                        [txt("txt_login_guest", (0, 0), (660, 120), "", font=44)]),
                ]),
            ], active=False),
            grp("trs_rewards", (0, 60), (840, 560), [
                img("img_rewards_effect", (0, 80), (360, 360), YELLOW, [
                    img("img_rewards_icon", (0, 0), (220, 220), WHITE),
                ], alpha=0.6),
                grp("trs_rewards_text", (0, -180), (800, 100), [
                    txt("txt_rewards_name", (-120, 0), (400, 80), "", font=44),
                    txt("txt_rewards_count", (200, 0), (240, 80), "", font=48, color=YELLOW),
                ]),
                txt("txt_medal_name", (0, -180), (800, 80), "", font=44, active=False),
            ], active=False),
            grp("trs_btns", (0, -380), (840, 160), [
                grp("trs_enter", (-210, 0), (340, 140), [btn("btn_enter", (0, 0), (340, 140), GREEN, [
                    txt("txt_enter_label", (0, 0), (320, 120), "OK", font=44, color=SHADE)])]),
                grp("trs_clean", (210, 0), (340, 140), [btn("btn_clean", (0, 0), (340, 140), RED, [
                    txt("txt_clean_label", (0, 0), (320, 120), "Cancel", font=44, color=SHADE)])]),
                grp("trs_rewards_Btn", (0, 0), (400, 140), [
                    btn("btn_rewards", (0, 0), (400, 140), YELLOW,
                        [txt("txt_rewards_yes", (0, 0), (360, 120), "OK", font=48, color=SHADE)]),
                ], active=False),
            ]),
        ], raycast=True),
    ])


def ui_floating():
    return root("UIFloatingView", [
        # A dark plate keeps the message readable over any screen.
        txt("txt_floating", (0, 0), (900, 110), "", font=48, color=YELLOW, active=False,
            image={"color": SHADE, "alpha": 0.7, "raycast": False}),
    ])


def ui_setting():
    def toggle(name, check, background, pos):
        return btn(name, pos, (200, 120), PANEL_DARK, [
            img(background, (0, 0), (180, 100), GRAY, [txt(background + "_off", (0, 0), (160, 90), "OFF",
                                                               font=40, color=SHADE)]),
            img(check, (0, 0), (180, 100), GREEN, [txt(check + "_on", (0, 0), (160, 90), "ON", font=40,
                                                       color=SHADE)]),
        ])
    return root("UISettingView", [
        full_btn("btn_bg"),
        img("trs_bg", (0, 0), (920, 1100), PANEL, [
            txt("txt_setting_title", (0, 460), (700, 110), "", font=56),
            btn("btn_close", (400, 480), (120, 120), RED, label="X"),
            grp("trs_sound", (0, 220), (840, 300), [
                txt("txt_sound", (-240, 60), (340, 90), "", font=44, align="MiddleLeft"),
                toggle("btn_Toggle_sound", "img_Checkmark_sound", "img_Background_sound", (280, 60)),
                # The track is the slider's own image; the fill child shows the volume.
                sli("sli_Slider_sound", (0, -80), (760, 70), children=[
                    img("img_sound_fill", (0, 0), (760, 70), BLUE),
                    # The knob sits at the volume (the screen moves it).
                    img("img_sound_knob", (380, 0), (70, 100), WHITE, sprite="Texture/Common/knob")]),
            ]),
            grp("trs_music", (0, -20), (840, 160), [
                txt("txt_music", (-240, 0), (340, 90), "", font=44, align="MiddleLeft"),
                toggle("btn_Toggle_music", "img_Checkmark", "img_Background_music", (280, 0)),
            ]),
            grp("trs_share", (0, -300), (840, 300), [
                txt("txt_share", (0, 90), (700, 90), "", font=44),
                btn("btn_facebook", (-200, -50), (340, 140), "#3B5998", label="Facebook"),
                btn("btn_twitter", (200, -50), (340, 140), "#1DA1F2", label="Twitter"),
            ]),
            txt("txt_version", (0, -505), (700, 50), "", font=30, color=CAPTION),
        ], raycast=True),
    ])


def ui_background():
    # The layers scroll and the sprites turn at run time (UIBackgroundView); the windows start
    # at the texture's origin and cover one texture each.
    sprites = [img("Sprite%d" % (i + 1), pos, (180, 180), WHITE, sprite="Texture/Background/sprite%d" % (i + 1))
               for i, pos in enumerate([(-380, 620), (360, 420), (-320, -180), (380, -480), (-120, -760)])]

    def layer(name, texture):
        return node(name, (0, 0), (W, H), raw={"color": WHITE, "texture": texture, "uv": [0, 0, 1, 1]},
                    stretch=True)

    return root("UIBackgroundView", [
        full("img_bg", BG),
        layer("raw_star", "Texture/Background/star"),
        grp("trs_sprites", (0, 0), (W, H), sprites),
        full("img_bgmask", SHADE, alpha=0.25),
        layer("raw_scroll2", "Texture/Background/scroll2"),
        layer("raw_scroll1", "Texture/Background/scroll1"),
    ])
