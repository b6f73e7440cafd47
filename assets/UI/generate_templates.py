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
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from templates.uikit import CANVASES, legible  # noqa: E402
from templates.dress import dress  # noqa: E402
from templates.shell import *  # noqa: E402,F401,F403
from templates.battle import *  # noqa: E402,F401,F403
from templates.rooms import *  # noqa: E402,F401,F403
from templates.progression import *  # noqa: E402,F401,F403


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
        write(os.path.join(HERE, "MainUI", name + ".json"), legible(dress(build(), name)))
    write(os.path.join(ASSETS, "Json", "GuiConfig.json"), gui_config(), tree=False)


if __name__ == "__main__":
    main()
