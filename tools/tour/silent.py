"""Finds visible buttons that do nothing when clicked, and checks that a relaunch keeps the player.

A button is a silent no-op when a click on it changes no open view, no node of an open view (shown,
text, picture, colour, interactable), no stored preference, no field of the local player, no
analytics event and no on-screen log line. What changes by itself meanwhile (count-downs, rising
messages) is measured over the same wait before the click and left out.
"""
import time

# Views that sit beside every screen; their nodes count as what a click may change.
FURNITURE = ("TopInfo", "Floating")


def _snapshot(client):
    state = {}
    names = client.open_views()
    state["views"] = tuple(names)
    for view in names:
        answer = client.try_ask(cmd="tree", view=view) or {"nodes": []}
        for n in answer["nodes"]:
            state[(view, n["path"])] = (n.get("visible"), n.get("text"), n.get("image"), n.get("color"),
                                        n.get("interactable"))
    for cmd in ("prefs", "player", "analytics"):
        answer = client.try_ask(cmd=cmd) or {}
        answer.pop("ok", None)
        state[cmd] = repr(sorted(answer.items()))
    log = client.try_ask(cmd="log") or {}
    state["log"] = len(log.get("text", ""))
    return state


def _changed(before, after):
    keys = set(before) | set(after)
    return {k for k in keys if before.get(k) != after.get(k)}


def buttons(client, view):
    """The distinct visible, interactable buttons of `view`: (name, index among same-named ones)."""
    answer = client.try_ask(cmd="tree", view=view) or {"nodes": []}
    seen, out = {}, []
    for n in answer["nodes"]:
        if not n.get("button"):
            continue
        index = seen.get(n["name"], 0)
        seen[n["name"]] = index + 1
        if n.get("visible") and n.get("interactable") and index == 0:
            out.append(n["name"])
    return out


def silent_buttons(client, view, reopen, settle=0.5, skip=()):
    """Clicks each button of `view` once; returns the names of those whose click changed nothing.

    `reopen()` brings the screen back after a click that left it (returns False when it cannot).
    """
    silent = []
    for name in buttons(client, view):
        if name in skip:
            continue
        if view not in client.open_views() and not reopen():
            break
        if name not in buttons(client, view):
            continue
        time.sleep(1.1)  # a floating message raised by the last click has risen and gone
        first = _snapshot(client)
        time.sleep(settle)
        before = _snapshot(client)
        noise = _changed(first, before)
        if client.try_ask(cmd="click", view=view, name=name, index=0) is None:
            continue
        time.sleep(settle)
        after = _snapshot(client)
        if not (_changed(before, after) - noise):
            silent.append(name)
        # Put the screen back as it was for the next button: close what the click opened, and
        # confirm the "leave?" question a screen's back button may ask.
        restore(client, list(before["views"]))
    return silent


def restore(client, views, rounds=6):
    """Closes the views opened since `views` were the open ones, with their own buttons."""
    for _ in range(rounds):
        names = client.open_views()
        if names == views:
            return True
        top = [n for n in names if n not in FURNITURE and n not in views]
        if not top:
            return True
        closes = ("btn_back", "btn_enter", "btn_rewards", "btn_bg") if top[-1] == "CommonPrompt" else (
            "btn_close", "btn_back", "btn_miaoshu_back", "btn_return", "btn_bg")
        if not any(client.click(top[-1], name) for name in closes):
            return False
        time.sleep(0.4)
    return client.open_views() == views


def relaunch_keeps_player(make_client, first_player):
    """Starts the client again on the same data folder and compares the player it logs in as."""
    client = make_client()
    try:
        if client.wait_view("CommonPrompt", timeout_ms=20000) and not client.wait_view("Main", timeout_ms=1):
            client.wait_click("CommonPrompt", "btn_guest_Login")
        if not client.wait_view("Main", timeout_ms=30000):
            return False, "the main menu did not open after the relaunch"
        deadline = time.monotonic() + 10
        player = {}
        while time.monotonic() < deadline:
            player = client.try_ask(cmd="player") or {}
            if player.get("uid", 0) > 0:
                break
            time.sleep(0.2)
        keys = ("uid", "name", "gold", "fight_count")
        same = all(player.get(k) == first_player.get(k) for k in keys)
        why = "" if same else "before %s, after %s" % ({k: first_player.get(k) for k in keys},
                                                        {k: player.get(k) for k in keys})
        return same, why
    finally:
        client.close()
