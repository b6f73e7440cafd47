"""Pictures of the generated art laid over the layouts, by node name."""
from .uikit import *  # noqa: F401,F403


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
