"""Ranked rooms, the search and the battle."""
from .uikit import *  # noqa: F401,F403


def ui_battle():
    # Narrow rows: a random battle lists up to eight players side by side.
    rival_item = img("trs_rival_item", (0, 0), (128, 208), GRAY, [
        img("img_item_bg", (0, 0), (128, 208), GRAY),
        btn("btn_rival", (0, 36), (120, 120), WHITE, [
            img("img_avater_rival", (0, 0), (130, 130), WHITE, alpha=0.9),
        ]),
        img("img_huangguan", (0, 98), (60, 28), YELLOW, active=False),
        img("img_self", (-48, 86), (26, 26), GREEN, active=False),
        # Shown from the moment the player's result for the question on screen arrives.
        img("img_rival_answered", (0, -8), (124, 30), PANEL_DARK, [
            txt("txt_rival_answered", (0, 0), (120, 28), "", font=20, color=GREEN),
        ], alpha=0.85, active=False),
        txt("txt_rival_name", (0, -46), (124, 34), "", font=26),
        txt("txt_rival_score", (0, -82), (124, 40), "0", font=30, color=YELLOW),
        # "+N" rising above the local player's tile after a result.
        txt("txt_rival_gain", (0, 60), (128, 44), "", font=30, color=GREEN, active=False,
            image={"color": PANEL_DARK, "raycast": False}),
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
    topic_img = img("img_topic_img", (0, 0), (900, 400), PANEL_DARK, alpha=0, children=[
        node("raw_topic_content", (0, 0), (880, 380), raw={"color": WHITE}, gif={"file": ""}),
        img("img_topic_content", (0, 0), (880, 380), WHITE, active=False),
        node("raw_topic_video", (0, 0), (880, 380), raw={"color": WHITE}, video={"clip": ""},
             active=False),
        node("scr_music", (0, 0), (880, 160), [
            grp("trs_music_Viewport", (0, 0), (880, 160), [
                img("trs_music_Content", (0, 0), (1760, 160), BLUE_DARK),
            ]),
        ], image={"color": PANEL_DARK, "raycast": False},
            scroll={"content": "trs_music_Viewport/trs_music_Content", "vertical": False,
                    "horizontal": True},
            audio={"loop": False}, active=False),
        # Sound questions: a speaker and a replay button beside the strip.
        img("img_speaker", (-330, -140), (80, 80), WHITE, sprite="Texture/Common/speaker", active=False),
        btn("btn_replay", (300, -140), (240, 120), YELLOW, label="Replay", label_font=34, active=False),
    ])
    topic = grp("trs_topic", (0, 250), (1000, 640), [
        img("img_topic_bg", (0, 0), (1000, 640), PANEL, alpha=0.9),
        txt("txt_topic_text_up", (0, 130), (940, 300), "", font=48, active=False),
        img("img_topic_image_midd", (0, -135), (920, 400), PANEL, [topic_img], alpha=0),
        txt("txt_topic_text_midd", (0, 255), (940, 110), "", font=40, active=False),
        # The banner shows while a question is announced; the screen hides it once it slid back.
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
            txt("txt_time", (-340, -14), (100, 80), "", font=56),
            txt("txt_time_label", (-340, 42), (120, 34), "Time", font=24, color=GRAY),
            txt("txt_question_progress", (-40, 32), (440, 50), "", font=32, align="MiddleLeft"),
            txt("txt_streak", (250, 32), (340, 50), "", font=30, color=YELLOW, align="MiddleRight",
                active=False),
            # The bar drains over the question; its fill turns red in the last seconds.
            sli("sli_Slider_time", (60, -24), (640, 30), children=[
                img("img_time_fill", (0, 0), (640, 30), BLUE),
            ]),
            # A second bar over the first, see-through: the screen drives both.
            dict(sli("sli_Slider_time1", (60, -24), (640, 30), children=[
                img("img_time_fill1", (0, 0), (640, 30), BLUE, alpha=0),
            ]), image={"color": BLUE_DARK, "alpha": 0, "raycast": False}),
            txt("txt_time_up", (60, -24), (640, 44), "", font=34, color=WHITE, active=False),
        ]),
        grp("trs_rival_list", (0, 688), (1064, 208), [rival_item]),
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
                    [txt("txt_prop1", (90, -50), (64, 48), "0", font=34, image={"color": PANEL_DARK, "raycast": False})]),
                btn("btn_prop2", (0, 0), (260, 150), GREEN,
                    [txt("txt_prop2", (90, -50), (64, 48), "0", font=34, image={"color": PANEL_DARK, "raycast": False})]),
                btn("btn_prop3", (320, 0), (260, 150), GREEN,
                    [txt("txt_prop3", (90, -50), (64, 48), "0", font=34, image={"color": PANEL_DARK, "raycast": False})]),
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
        # The word ends where its dots begin.
        txt("txt_search", (-120, -700), (500, 80), "", font=48, align="MiddleRight"),
        txt("txt_points", (190, -700), (120, 80), ".", font=48, align="MiddleLeft"),
        # Players in the room, "5 / 8", under the own block.
        txt("txt_players", (0, -615), (400, 60), "", font=40, color=YELLOW),
        txt("txt_match_found", (0, -700), (1000, 80), "", font=48, color=GREEN, active=False),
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
        # A room above the player's score: dimmed, locked, and why.
        img("img_gray", (0, 0), (960, 340), SHADE, alpha=0.55, active=False, children=[
            img("img_lock", (-330, 20), (120, 120), WHITE, sprite="Texture/Common/lock"),
            txt("txt_lock_reason", (0, -149), (900, 40), "", font=28, color=YELLOW,
                image={"color": SHADE, "alpha": 0.7, "raycast": False}),
        ]),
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
