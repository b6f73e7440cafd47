#!/usr/bin/env python3
"""Writes the interface templates under assets/UI/ (layer canvases and one template per view)
and the interface table assets/Json/GuiConfig.json.

Layout is for a 1080 x 1920 portrait canvas; a node's position is its centre relative to its
parent's centre, +y up. Node names are the ones the screens look up, so rename nothing here
without changing the screen. Texts the screens set at run time are left empty; static labels
carry an English text. Row templates of lists are kept hidden (the screens copy them).

Run from anywhere: python3 assets/UI/generate_templates.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)

W, H = 1080, 1920

# Palette (the screens recolour what their state needs).
BG = "#1B2A49"
PANEL = "#2E4A7D"
PANEL_DARK = "#22385F"
ROW = "#3A5A92"
BLUE = "#51BEED"
BLUE_DARK = "#056F9F"
GREEN = "#84EF79"
YELLOW = "#FDCE04"
RED = "#F7696F"
GRAY = "#9FA6D8"
WHITE = "#FFFFFF"
SHADE = "#000000"


def node(name, pos=(0, 0), size=(100, 100), children=None, active=True, **extra):
    n = {"name": name, "pos": [pos[0], pos[1]], "size": [size[0], size[1]]}
    if not active:
        n["active"] = False
    n.update(extra)
    if children:
        n["children"] = children
    return n


def grp(name, pos=(0, 0), size=(100, 100), children=None, active=True, **extra):
    """A plain group (trs_)."""
    return node(name, pos, size, children, active, **extra)


def img(name, pos=(0, 0), size=(100, 100), color=WHITE, children=None, active=True, sprite=None,
        alpha=None, raycast=False, **extra):
    image = {"color": color, "raycast": raycast}
    if sprite:
        image["sprite"] = sprite
    if alpha is not None:
        image["alpha"] = alpha
    return node(name, pos, size, children, active, image=image, **extra)


def txt(name, pos=(0, 0), size=(400, 80), text="", font=40, color=WHITE, align="MiddleCenter",
        active=True, children=None, **extra):
    return node(name, pos, size, children, active,
                text={"text": text, "size": font, "color": color, "align": align}, **extra)


def btn(name, pos=(0, 0), size=(300, 120), color=BLUE, children=None, active=True, label=None,
        sprite=None, label_font=44, **extra):
    """A button with its background image; `label` adds a static caption child."""
    kids = list(children or [])
    if label is not None:
        kids.insert(0, txt("txt_" + name[4:] + "_label", (0, 0), (size[0] - 20, size[1] - 20), label,
                           font=label_font))
    image = {"color": color, "raycast": True}
    if sprite:
        image["sprite"] = sprite
    return node(name, pos, size, kids, active, image=image, button={"interactable": True})


def raw(name, pos=(0, 0), size=(100, 100), color=WHITE, children=None, active=True, **extra):
    return node(name, pos, size, children, active, raw={"color": color, "uv": [0, 0, 1, 1]}, **extra)


def sli(name, pos=(0, 0), size=(600, 40), value=1, children=None, active=True):
    return node(name, pos, size, children, active, image={"color": BLUE_DARK, "raycast": False},
                slider={"min": 0, "max": 1, "value": value})


def full(name, color=BG, children=None, sprite=None, active=True, raycast=False, alpha=None):
    """A node stretched over its parent (backgrounds)."""
    image = {"color": color, "raycast": raycast}
    if alpha is not None:
        image["alpha"] = alpha
    if sprite:
        image["sprite"] = sprite
    n = {"name": name, "pos": [0, 0], "size": [W, H], "stretch": True, "image": image}
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def full_btn(name, color=SHADE, alpha=0.6):
    """A full-screen background button (tap outside closes)."""
    return {"name": name, "pos": [0, 0], "size": [W, H], "stretch": True,
            "image": {"color": color, "alpha": alpha, "raycast": True},
            "button": {"interactable": True}}


def scroll_list(scr_name, pos, size, content_children, viewport="trs_Viewport",
                content="trs_Content", content_height=None):
    """scr_ > trs_Viewport > trs_Content (or without the viewport when viewport is None)."""
    ch = content_height or size[1]
    content_node = grp(content, (0, (size[1] - ch) / 2), (size[0], ch), content_children)
    if viewport:
        inner = [grp(viewport, (0, 0), size, [content_node])]
        path = viewport + "/" + content
    else:
        inner = [content_node]
        path = content
    return node(scr_name, pos, size, inner, image={"color": PANEL_DARK, "raycast": True},
                scroll={"content": path, "vertical": True})


def root(name, children):
    return {"name": name, "pos": [0, 0], "size": [W, H], "stretch": True, "children": children}


def back_button(pos=(-440, 860)):
    return btn("btn_back", pos, (160, 120), BLUE_DARK, label="<")


def title(name, text="", pos=(0, 860)):
    return txt(name, pos, (640, 120), text, font=56)


def portrait(name, pos, size=(160, 160), children=None, button=False, frame=None):
    """A portrait image with an optional frame child."""
    kids = list(children or [])
    if frame:
        kids.append(img(frame, (0, 0), (size[0] + 20, size[1] + 20), WHITE, alpha=0.9))
    if button:
        return btn(name, pos, size, WHITE, kids)
    return img(name, pos, size, WHITE, kids)


# ------------------------------------------------------------------ canvases
def canvas(name, order):
    # Canvases are scene roots drawn in root order; ViewManager loads them Bg first, so each
    # later layer draws above the earlier ones. `order` only documents that here.
    del order
    return {"name": name, "pos": [0, 0], "size": [W, H]}


CANVASES = {
    "CanvasBg": canvas("CanvasBg", 0),
    "CanvasMain": canvas("CanvasMain", 1),
    "CanvasPopup": canvas("CanvasPopup", 2),
    "CanvasMessage": canvas("CanvasMessage", 3),
    "CanvasTips": canvas("CanvasTips", 4),
}


# ------------------------------------------------------------------ views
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
        txt("txt_game_title", (0, 600), (900, 140), "QUIZ BATTLE", font=96, color=YELLOW),
        grp("trs_fun", (0, -80), (1000, 1300), fun),
    ])


def ui_top_info():
    up = portrait("img_player_icon_up", (-430, 10), (150, 150), [
        btn("btn_upicon", (0, 0), (140, 140), WHITE, sprite="Texture/Icon/icon1"),
        img("img_up_avatarbox", (0, 0), (170, 170), WHITE, sprite="Texture/IconBox/box1"),
        txt("txt_player_name", (0, -95), (260, 44), "", font=30),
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


def ui_battle():
    rival_item = img("trs_rival_item", (0, 0), (250, 220), GRAY, [
        img("img_item_bg", (0, 0), (250, 220), GRAY),
        btn("btn_rival", (0, 30), (120, 120), WHITE, [
            img("img_avater_rival", (0, 0), (140, 140), WHITE, alpha=0.9),
        ]),
        img("img_huangguan", (0, 105), (80, 40), YELLOW, active=False),
        img("img_self", (-100, 80), (40, 40), GREEN, active=False),
        txt("txt_rival_name", (0, -55), (240, 40), "", font=28),
        txt("txt_rival_score", (0, -90), (240, 40), "0", font=32, color=YELLOW),
    ], active=False)
    area_item = img("trs_area_item", (0, 0), (940, 140), BLUE_DARK, [
        btn("btn_area", (0, 0), (920, 124), BLUE, [
            txt("txt_area", (0, 0), (820, 110), "", font=40),
        ]),
        img("img_duihao", (410, 0), (70, 70), GREEN, active=False),
        img("img_cuohao", (410, 0), (70, 70), RED, active=False),
    ], active=False)
    barage = img("trs_barage", (0, 0), (260, 80), PANEL_DARK, [
        img("img_barage", (-90, 0), (70, 70), WHITE),
        txt("txt_barage", (10, 0), (130, 60), "", font=26),
        img("img_barage_prop", (100, 0), (60, 60), WHITE),
    ], active=False)
    topic_img = img("img_topic_img", (0, 0), (900, 460), PANEL_DARK, [
        node("raw_topic_content", (0, 0), (880, 440), raw={"color": WHITE}, gif={"file": ""}),
        img("img_topic_content", (0, 0), (880, 440), WHITE, active=False),
        node("raw_topic_video", (0, 0), (880, 440), raw={"color": WHITE}, video={"clip": ""},
             active=False),
        node("scr_music", (0, 0), (880, 160), [
            grp("trs_music_Viewport", (0, 0), (880, 160), [
                img("trs_music_Content", (0, 0), (1760, 160), BLUE_DARK),
            ]),
        ], image={"color": PANEL_DARK, "raycast": False},
            scroll={"content": "trs_music_Viewport/trs_music_Content", "vertical": False,
                    "horizontal": True},
            audio={"loop": False}, active=False),
    ])
    topic = grp("trs_topic", (0, 280), (1000, 700), [
        img("img_topic_bg", (0, 0), (1000, 700), PANEL, alpha=0.9),
        txt("txt_topic_text_up", (0, 150), (940, 300), "", font=48, active=False),
        img("img_topic_image_midd", (0, -135), (920, 480), PANEL, [topic_img]),
        txt("txt_topic_text_midd", (0, 280), (940, 120), "", font=40, active=False),
        grp("trs_nextquestion", (0, 225), (700, 200), [
            img("img_nextquestion_bg", (0, 0), (700, 200), YELLOW, alpha=0.9),
            txt("txt_question_count", (0, 40), (640, 80), "", font=52, color=SHADE),
            txt("txt_question_type", (0, -50), (640, 70), "", font=40, color=SHADE),
        ]),
        grp("trs_Barrage_panle", (0, 0), (1000, 600), [
            barage,
            grp("trs_barage_point1", (0, 200), (10, 10)),
            grp("trs_barage_point2", (0, 60), (10, 10)),
            grp("trs_barage_point3", (0, -80), (10, 10)),
        ]),
    ])
    return root("UIBattleView", [
        full("img_bg", BG),
        back_button(),
        grp("trs_time", (80, 860), (800, 120), [
            txt("txt_time", (-340, 0), (100, 80), "", font=56),
            sli("sli_Slider_time", (60, 20), (640, 30)),
            sli("sli_Slider_time1", (60, -20), (640, 30)),
        ]),
        grp("trs_rival_list", (0, 700), (1040, 230), [rival_item]),
        topic,
        grp("trs_area_list", (0, -420), (960, 620), [area_item]),
        grp("trs_area_grid", (0, -420), (960, 620), [
            grp("trs_area_image_item", (0, 0), (460, 300), [
                btn("btn_area_image", (0, 0), (440, 280), BLUE),
            ]),
        ], active=False),
        grp("trs_prop", (0, -840), (1000, 180), [
            grp("trs_prop_panle", (0, 0), (1000, 180), [
                btn("btn_prop1", (-320, 0), (260, 150), GREEN,
                    [txt("txt_prop1", (80, -45), (80, 50), "0", font=36)]),
                btn("btn_prop2", (0, 0), (260, 150), GREEN,
                    [txt("txt_prop2", (80, -45), (80, 50), "0", font=36)]),
                btn("btn_prop3", (320, 0), (260, 150), GREEN,
                    [txt("txt_prop3", (80, -45), (80, 50), "0", font=36)]),
            ]),
        ]),
    ])


def rival_slot(i, pos):
    return grp("trs_rival_point%d" % i, pos, (200, 240), [
        img("img_kemp_icon_new", (0, 20), (160, 160), WHITE),
        img("img_kemp_avater", (0, 20), (180, 180), WHITE, alpha=0.9),
        txt("txt_kemp_name", (0, -95), (220, 50), "", font=30),
    ], active=False)


def ui_random_find():
    slots_pos = [(-380, 260), (-130, 260), (130, 260), (380, 260), (-255, -20), (0, -20), (255, -20)]
    return root("UIRandomFindView", [
        full("img_bg", BG),
        raw("raw_animation", (0, 100), (900, 900)),
        img("img_player_icon", (0, -420), (220, 300), PANEL, [
            img("img_kemp_icon_new", (0, 30), (180, 180), WHITE),
            img("img_kemp_avater", (0, 30), (200, 200), WHITE, alpha=0.9),
            txt("txt_kemp_name", (0, -110), (280, 50), "", font=32),
        ]),
        grp("trs_rival_points", (0, 400), (1040, 600),
            [rival_slot(i + 1, p) for i, p in enumerate(slots_pos)]),
        txt("txt_search", (-40, -660), (500, 80), "Searching", font=48),
        txt("txt_points", (250, -660), (120, 80), ".", font=48, align="MiddleLeft"),
        back_button(),
        grp("trs_ountdown", (0, -820), (200, 200), [
            img("img_progress", (0, 0), (200, 200), PANEL_DARK),
            img("img_ount_bg", (0, 0), (180, 180), YELLOW),
            txt("txt_down_time", (0, 0), (160, 120), "3", font=72, color=SHADE),
        ], active=False),
    ])


def ui_rinked_room():
    item = grp("trs_bronze_item", (0, 0), (960, 340), [
        img("Img_bg_bg", (0, 0), (960, 340), "#5C8B55"),
        btn("btn_bronze", (0, 0), (940, 320), "#8CC584", [
            btn("btn_bronze_icon", (-330, 20), (220, 220), WHITE),
            txt("txt_bronze_name", (60, 110), (500, 70), "", font=48, align="MiddleLeft"),
            img("img_bronze_gold", (-20, 30), (60, 60), YELLOW, [
                txt("txt_bronze_count", (110, 0), (160, 60), "", font=40, align="MiddleLeft"),
            ]),
            txt("txt_hight_str", (20, -40), (240, 50), "", font=32, align="MiddleLeft"),
            txt("txt_hight_count", (280, -40), (240, 50), "", font=32, align="MiddleLeft"),
            txt("txt_demand_str", (20, -100), (240, 50), "", font=32, align="MiddleLeft"),
            txt("txt_demand_count", (280, -100), (240, 50), "", font=32, align="MiddleLeft"),
        ]),
        img("img_gray", (0, 0), (960, 340), SHADE, alpha=0.55, active=False),
    ], active=False)
    return root("UIRinkedRoomView", [
        full("img_bg", BG),
        back_button(),
        title("txt_title"),
        grp("trs_ranked", (0, 720), (1000, 130), [
            img("img_ranked_bg", (0, 0), (600, 110), PANEL_DARK, [
                img("img_gold", (-220, 0), (80, 80), YELLOW, [
                    txt("txt_gold_count", (220, 0), (320, 80), "", font=44, align="MiddleLeft"),
                ]),
            ]),
        ]),
        grp("trs_list", (0, -150), (1000, 1560), [
            img("trs_list_bg", (0, 0), (1000, 1560), PANEL, [
                scroll_list("scr_ScrollView_list", (0, 0), (980, 1540), [item], content_height=2200),
            ]),
        ]),
    ])


def ui_waiting_team():
    row = img("trs_settlement_item", (0, 0), (940, 170), ROW, [
        img("img_player_icon", (-380, 0), (130, 130), WHITE, [
            img("img_avater", (0, 0), (150, 150), WHITE, alpha=0.9),
        ]),
        txt("txt_player_name", (-100, 0), (380, 70), "", font=40, align="MiddleLeft"),
        grp("trs_send_hei", (330, 0), (240, 130), [btn("btn_send_hei", (0, 0), (240, 130), GREEN,
                                                       label="Invite")]),
        grp("trs_send_low", (330, 0), (240, 130), [btn("btn_send_low", (0, 0), (240, 130), GRAY,
                                                       label="Invite")], active=False),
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
        img("img_vs_ani", (0, 420), (260, 260), RED, [txt("txt_vs", (0, 0), (200, 200), "", font=96)],  # the picture says VS
            active=False),
        grp("trs_ountdown", (380, 860), (160, 160), [
            img("img_progress", (0, 0), (140, 140), PANEL_DARK),
            img("img_ount_bg", (0, 0), (120, 120), BLUE, [
                txt("txt_down_time", (0, 0), (120, 100), "0", font=52),
            ]),
        ]),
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
        img(title_name, (0, 170), (200, 60), color),
        btn(button, (0, 50), (160, 160), WHITE, [
            img(avater, (0, 0), (180, 180), WHITE, alpha=0.9),
        ]),
        txt(name, (0, -60), (270, 50), "", font=32),
        txt(score, (0, -110), (270, 50), "", font=34, color=YELLOW),
        btn(add, (0, -175), (200, 120), GREEN, label="+ Friend"),
    ])


def ui_settlement():
    row = img("trs_settlement_item", (0, 0), (940, 160), ROW, [
        txt("txt_level_text", (-410, 0), (90, 80), "", font=48),
        img("img_player_icon", (-290, 0), (120, 120), WHITE, [
            img("img_itemAvater", (0, 0), (140, 140), WHITE, alpha=0.9),
        ]),
        txt("txt_player_name", (-40, 0), (320, 70), "", font=38, align="MiddleLeft"),
        grp("trs_score", (200, 0), (160, 70), [txt("txt_score", (0, 0), (160, 70), "", font=38)]),
        txt("txt_gold_count", (200, -50), (160, 40), "", font=28, color=YELLOW, active=False),
        btn("btn_itemadd", (380, 0), (160, 120), GREEN, label="+"),
    ], active=False)
    settle = grp("trs_settle", (0, 0), (W, H), [
        img("img_victory", (0, 780), (600, 200), YELLOW, [txt("txt_victory", (0, 0), (560, 160),
                                                              "Victory", font=80, color=SHADE)]),
        img("img_lose", (0, 780), (600, 200), GRAY, [txt("txt_lose", (0, 0), (560, 160), "Defeat",
                                                         font=80, color=SHADE)], active=False),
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
                                                        label="Back")]),
            grp("trs_reset_play", (-120, 0), (240, 140), [btn("btn_reset_play", (0, 0), (240, 140), YELLOW,
                                                              label="Again")]),
            grp("trs_addfriend", (130, 0), (240, 140), [btn("btn_addfriends", (0, 0), (240, 140), GREEN,
                                                            label="Friends")]),
            grp("trs_double", (390, 0), (240, 140), [
                btn("btn_double", (0, 0), (240, 140), YELLOW, [
                    txt("txt_gold_double", (20, 0), (160, 80), "", font=40, color=SHADE),
                    img("img_double_icon", (-80, 0), (60, 60), "#B2810C", active=False),
                ]),
            ]),
        ]),
    ], active=False)
    result = grp("trs_result", (0, 0), (W, H), [
        img("img_result_bg", (0, 100), (900, 900), PANEL),
        grp("trs_victor", (0, 380), (800, 240), [
            txt("txt_victor", (0, 0), (800, 200), "Victory!", font=96, color=YELLOW),
        ]),
        grp("trs_failure", (0, 380), (800, 240), [
            txt("txt_failure", (0, 0), (800, 200), "Defeat", font=96, color=GRAY),
        ], active=False),
        txt("txt_result_score_str", (-150, 80), (360, 80), "Score", font=48),
        txt("txt_rasult_score_count", (170, 80), (260, 80), "", font=56, color=YELLOW),
        btn("btn_result_back", (0, -240), (420, 150), BLUE, label="Continue"),
    ])
    return root("UISettlementView", [
        full("img_bg", BG),
        raw("raw_effectImage", (0, 500), (900, 600)),
        settle,
        result,
        node("Fireworks", (0, 500), (1000, 800), [], active=False, gif={"file": ""},
             raw={"color": WHITE}),
    ])


def ui_common_prompt():
    return root("UiCommonPromptView", [
        full_btn("btn_bg"),
        img("img_panel", (0, 0), (920, 1000), PANEL, [
            txt("txt_title", (0, 400), (700, 110), "", font=56),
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
            grp("trs_Login", (0, 0), (840, 700), [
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
                grp("trs_enter", (-210, 0), (340, 140), [btn("btn_enter", (0, 0), (340, 140), GREEN,
                                                             label="OK")]),
                grp("trs_clean", (210, 0), (340, 140), [btn("btn_clean", (0, 0), (340, 140), RED,
                                                             label="Cancel")]),
                grp("trs_rewards_Btn", (0, 0), (400, 140), [
                    btn("btn_rewards", (0, 0), (400, 140), YELLOW,
                        [txt("txt_rewards_yes", (0, 0), (360, 120), "OK", font=48, color=SHADE)]),
                ], active=False),
            ]),
        ], raycast=True),
    ])


def ui_floating():
    return root("UIFloatingView", [
        txt("txt_floating", (0, 0), (900, 110), "", font=48, color=YELLOW, active=False),
    ])


def ui_setting():
    def toggle(name, check, background, pos):
        return btn(name, pos, (200, 120), PANEL_DARK, [
            img(background, (0, 0), (180, 100), GRAY),
            img(check, (0, 0), (180, 100), GREEN, [txt(check + "_on", (0, 0), (160, 90), "ON", font=40)]),
        ])
    return root("UISettingView", [
        full_btn("btn_bg"),
        img("trs_bg", (0, 0), (920, 1100), PANEL, [
            txt("txt_setting_title", (0, 460), (700, 110), "", font=56),
            btn("btn_close", (400, 480), (120, 120), RED, label="X"),
            grp("trs_sound", (0, 220), (840, 300), [
                txt("txt_sound", (-240, 60), (340, 90), "", font=44, align="MiddleLeft"),
                toggle("btn_Toggle_sound", "img_Checkmark_sound", "img_Background_sound", (280, 60)),
                sli("sli_Slider_sound", (0, -80), (760, 50)),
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


def ui_prop_buy():
    item = img("trs_propItem", (0, 0), (940, 300), ROW, [
        txt("txt_name", (0, 110), (800, 70), "", font=44),
        grp("trs_prop_info", (0, -30), (920, 220), [
            grp("trs_count", (-380, 60), (120, 60), [txt("txt_count", (0, 0), (120, 60), "", font=36)]),
            grp("trs_icon", (-320, -20), (180, 180), [
                img("img_bg_effect", (0, 0), (180, 180), YELLOW, alpha=0.4),
                img("img_icon", (0, 0), (140, 140), WHITE),
            ]),
            txt("txt_summary1", (20, 40), (420, 60), "", font=32, align="MiddleLeft"),
            txt("txt_summary2", (20, -20), (420, 60), "", font=32, align="MiddleLeft"),
            grp("trs_buy_info", (330, -20), (260, 200), [
                grp("trs_gold", (0, 60), (240, 60), [txt("txt_gold_count", (0, 0), (240, 60), "",
                                                         font=36, color=YELLOW)]),
                grp("trs_buy_button", (-60, -40), (130, 120), [
                    btn("btn_buy", (0, 0), (130, 120), GREEN, [txt("txt_buy", (0, 0), (120, 100), "",
                                                                   font=36)]),
                ]),
                grp("trs_state", (70, -40), (130, 120), [
                    btn("btn_state", (0, 0), (130, 120), BLUE, [txt("txt_state", (0, 0), (120, 100), "",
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
        back_button(),
        # Below the top bar, which the shop keeps open without its portrait.
        txt("txt_shop_title", (0, 690), (640, 100), "Shop", font=56),
        grp("trs_buylist", (0, -120), (1000, 1500), [
            node("trs_ScrollView", (0, 0), (980, 1480), [
                grp("trs_Viewport", (0, 0), (980, 1480), [
                    grp("trs_Content", (0, 0), (980, 1480), [item]),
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
        txt("txt_taskText", (-150, 20), (500, 70), "", font=38, align="MiddleLeft"),
        txt("txt_process", (-150, -45), (500, 50), "", font=32, align="MiddleLeft"),
        grp("trs_receive", (280, 0), (240, 140), [
            btn("btn_receive", (0, 0), (240, 140), YELLOW, [
                txt("txt_receivecount", (0, 0), (220, 100), "", font=40, color=SHADE),
            ]),
            img("img_gray", (0, 0), (240, 140), SHADE, alpha=0.55, active=False),
        ]),
    ], active=False)
    return root("UIdailytaskView", [
        full_btn("btn_bg"),
        img("trs_bg", (0, 0), (900, 1300), PANEL, [
            txt("txt_title", (0, 560), (700, 110), "", font=56),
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
        txt("txt_medal", (0, -110), (280, 60), "", font=32),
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
        sli("sli_Slider1", (200, 0), (420, 50), value=0, children=[
            txt("txt_count_1", (0, 0), (200, 50), "", font=32),
        ], active=False),
    ], active=False)
    return root("UIPlayerInfoView", [
        full("img_bg", BG),
        back_button(),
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
        txt("txt_player_name", (-80, 0), (380, 70), "", font=40, align="MiddleLeft"),
        img("img_online", (240, 0), (180, 70), GREEN, [txt("txt_online", (0, 0), (170, 60), "", font=32,
                                                            color=SHADE)]),
        img("img_offline", (240, 0), (180, 70), GRAY, [txt("txt_offline", (0, 0), (170, 60), "", font=32,
                                                             color=SHADE)]),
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


# ViewDef value -> (template name, builder). The template name is the ResName of the interface
# table and the file name under UI/MainUI/.
# Pictures of the generated art by node name, laid over the layouts above. A dressed node is
# drawn white (the picture carries its colours) unless the entry gives a tint. Portraits and
# frames carry a default the screens replace with the player's own.
PORTRAIT, FRAME = "Texture/Icon/icon1", "Texture/IconBox/box1"
DRESS_ALL = {
    "img_huangguan": "Texture/Common/huangguan",
    "img_duihao": "Texture/Common/duihao",
    "img_cuohao": "Texture/Common/cuohao",
    "img_reddot": "Texture/Common/reddot",
    "img_wait": "Texture/Common/wait",
    "raw_animation": "Texture/Common/search",
    "raw_effect": ("Texture/Common/glow", None),
    "raw_effectImage": ("Texture/Common/glow", None),
    "img_bg_effect": ("Texture/Common/glow", None),
    "img_miaoshu_bg_effect": ("Texture/Common/glow", None),
    "img_rewards_effect": ("Texture/Common/glow", None),
    "img_vs_ani": "Texture/Common/vs",
    "img_kemp_title": "Texture/Common/title1",
    "img_runner_up_title": "Texture/Common/title2",
    "img_third_title": "Texture/Common/title3",
    "img_level_icon": "Texture/Common/rank1",
    "img_level_icon1": "Texture/Common/rank2",
    "img_level_icon2": "Texture/Common/rank3",
    "img_victory": "Texture/Common/victory",
    "img_lose": "Texture/Common/lose",
    "img_online": "Texture/Common/online",
    "img_offline": "Texture/Common/offline",
    "img_self": "Texture/Common/self",
    "img_gold": "Texture/prop/jinbi",
    "img_bronze_gold": "Texture/prop/jinbi",
    "img_double_icon": "Texture/prop/jinbi",
    # portraits
    "btn_rival": PORTRAIT, "img_kemp_icon_new": PORTRAIT, "img_left_icon": PORTRAIT,
    "img_right_icon": PORTRAIT, "btn_Player_icon": PORTRAIT, "btn_iconbtn": PORTRAIT,
    "img_player_self": PORTRAIT, "btn_kemp": PORTRAIT, "btn_runner": PORTRAIT, "btn_third": PORTRAIT,
    "btn_player": PORTRAIT,
    # frames
    "img_avater_rival": FRAME, "img_kemp_avater": FRAME, "img_up_avater": FRAME,
    "img_third_avater": FRAME, "img_runner_avater": FRAME, "img_left_avater": FRAME,
    "img_right_avater": FRAME, "img_avater": FRAME, "img_self_avater": FRAME,
    "img_itemAvater": FRAME,
}
# Names whose meaning differs by view.
DRESS_VIEW = {
    "UIRankingView": {"img_kemp_icon": PORTRAIT, "img_runner_up_icon": PORTRAIT,
                      "img_third_icon": PORTRAIT, "img_player_icon": PORTRAIT},
    "UIWaitingTeamView": {"img_kemp_icon": PORTRAIT, "img_player_icon": PORTRAIT},
    "UISettlementView": {"img_player_icon": PORTRAIT},
    "UIRandomFindView": {"img_player_icon": None},
}


def dress(tree, view):
    table = dict(DRESS_ALL)
    table.update(DRESS_VIEW.get(view, {}))

    def walk(n):
        entry = table.get(n["name"])
        if entry:
            picture, tint = entry if isinstance(entry, tuple) else (entry, WHITE)
            part = "raw" if "raw" in n else "image"
            if part in n:
                n[part]["sprite" if part == "image" else "texture"] = picture
                if tint:
                    n[part]["color"] = tint
        for c in n.get("children", []):
            walk(c)

    walk(tree)
    return tree


VIEWS = [
    (1000, "UILoadingView", ui_loading),
    (1001, "UIMainView", ui_main),
    (1002, "UITopInfoView", ui_top_info),
    (1003, "UIBattleView", ui_battle),
    (1004, "UIRandomFindView", ui_random_find),
    (1005, "UIRankingView", ui_ranking),
    (1006, "UIdailytaskView", ui_daily_task),
    (1007, "UIFriendsListView", ui_friends_list),
    (1008, "UISettingView", ui_setting),
    (1009, "UIBeInvitedView", ui_be_invited),
    (1010, "UIPlayerInfoView", ui_player_info),
    (1011, "UIPropBuyView", ui_prop_buy),
    (1012, "UISettlementView", ui_settlement),
    (1013, "UIWaitingTeamView", ui_waiting_team),
    (1014, "UiCommonPromptView", ui_common_prompt),
    (1015, "UIRinkedRoomView", ui_rinked_room),
    (1016, "UIFloatingView", ui_floating),
    (1017, "UIBackgroundView", ui_background),
]

# Carried in the interface table; no behaviour reads them.
GUI_EXTRA = {
    1000: {"text": "Loading", "hidemainui": "0"},
    1001: {"text": "Main menu"},
    1002: {"text": "Top bar", "CanToTop": "1"},
    1003: {"text": "Battle", "hidemainui": "1"},
    1004: {"text": "Search", "hidemainui": "1"},
    1005: {"text": "Ranking", "hidemainui": "1"},
    1006: {"text": "Daily tasks"},
    1007: {"text": "Friends", "hidemainui": "1"},
    1008: {"text": "Settings"},
    1009: {"text": "Invitation"},
    1010: {"text": "Player info", "hidemainui": "1"},
    1011: {"text": "Shop", "hidemainui": "1"},
    1012: {"text": "Settlement", "hidemainui": "1"},
    1013: {"text": "Waiting room", "hidemainui": "1"},
    1014: {"text": "Prompt", "CanToTop": "1"},
    1015: {"text": "Ranked rooms", "hidemainui": "1"},
    1016: {"text": "Floating", "CanToTop": "1"},
    1017: {"text": "Background"},
}


def gui_config():
    rows = []
    for vid, name, _ in VIEWS:
        row = {"id": str(vid), "ResName": name, "text": "", "exclusion": "0", "hidemainui": "0",
               "ReadyToLoad": "0", "switchSceneIsClose": "0", "showloading": "0",
               "AudioOfOpen": "", "AudioOfClose": "", "CanToTop": "0"}
        row.update(GUI_EXTRA.get(vid, {}))
        rows.append(row)
    return {"ConfigList": rows}


def dump_node(n, indent=0):
    """One node per line, children indented below it: readable diffs of the trees."""
    pad = " " * indent
    head = {k: v for k, v in n.items() if k != "children"}
    text = json.dumps(head, ensure_ascii=False)
    kids = n.get("children")
    if not kids:
        return pad + text
    inner = ",\n".join(dump_node(c, indent + 2) for c in kids)
    return pad + text[:-1] + ', "children": [\n' + inner + "\n" + pad + "]}"


def write(path, doc, tree=True):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        if tree:
            f.write(dump_node(doc))
        else:
            f.write("{\"ConfigList\": [\n")
            f.write(",\n".join("  " + json.dumps(r, ensure_ascii=False) for r in doc["ConfigList"]))
            f.write("\n]}")
        f.write("\n")


def main():
    for name, doc in CANVASES.items():
        write(os.path.join(HERE, "Canvas", name + ".json"), doc)
    for _, name, build in VIEWS:
        write(os.path.join(HERE, "MainUI", name + ".json"), dress(build(), name))
    write(os.path.join(ASSETS, "Json", "GuiConfig.json"), gui_config(), tree=False)


if __name__ == "__main__":
    main()
