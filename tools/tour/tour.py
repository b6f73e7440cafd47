#!/usr/bin/env python3
"""Walks through every screen of the client in each language and saves a screenshot of each.

Starts quizclient (normally under Xvfb, see scripts/tour) with --local and the control channel,
logs in as a guest, then opens each screen the way a player would: main-menu buttons, the top
bar, a ranked battle to its settlement, the friends' room, the prompts. Per language it writes
OUT/<language>/<nn>-<screen>.png and OUT/report.json with, for every screen, whether it was
reached, the visible texts that are empty, and the lookup failures the client logged meanwhile
(missing texts, table rows or pictures).

Exit status: 0 when every screen was reached with no lookup failure, 1 otherwise (the report says
which), 2 when the client could not be started.

  python3 tools/tour/tour.py --exe build/release/quizclient --out /tmp/tour [--languages English]
"""
import argparse
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

import silent

LANGUAGES = ["English", "Chinese", "Japan", "korea"]
# Log lines that mean something a screen wanted is missing.
LOOKUP_FAILURES = re.compile(r"GetStr error|GetConfig errof|LoadUtils|no such picture|cannot load")


class ControlError(Exception):
    pass


class Client:
    """One quizclient process and its control channel."""

    def __init__(self, exe, language, work, extra_args=(), log_name="client.log"):
        self.work = work
        # The data folder is left for the client to make (privately), as on a player's machine.
        config = os.path.join(work, "client.toml")
        with open(config, "w") as f:
            f.write(f'[build]\nlanguage = "{language}"\n')
        self.log_path = os.path.join(work, log_name)
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(
            [exe, "--local", "--config", config, "--data-dir", os.path.join(work, "data"),
             "--control", "127.0.0.1:0", *extra_args],
            stdout=self.log, stderr=subprocess.STDOUT)
        port = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and port is None:
            if self.proc.poll() is not None:
                raise ControlError(f"quizclient exited early with {self.proc.returncode}")
            m = re.search(r"^control 127\.0\.0\.1:(\d+)$", self.log_text(), re.M)
            if m:
                port = int(m.group(1))
            else:
                time.sleep(0.05)
        if port is None:
            raise ControlError("quizclient printed no control port within 30 s")
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=330)
        self.reader = self.sock.makefile("r", encoding="utf-8")
        self.log_mark = 0

    def log_text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def new_log_lines(self):
        """Log lines written since the last call."""
        text = self.log_text()
        lines = text[self.log_mark:].splitlines()
        self.log_mark = len(text)
        return lines

    def ask(self, **req):
        self.sock.sendall((json.dumps(req) + "\n").encode())
        line = self.reader.readline()
        if not line:
            raise ControlError(f"the control channel closed on {req}")
        answer = json.loads(line)
        if not answer.get("ok"):
            raise ControlError(f"{req.get('cmd')}: {answer.get('error')}")
        return answer

    def try_ask(self, **req):
        try:
            return self.ask(**req)
        except ControlError:
            return None

    def open_views(self):
        return self.ask(cmd="views")["names"]

    def wait_view(self, view, open_=True, timeout_ms=15000):
        return self.try_ask(cmd="wait_view", view=view, open=open_, timeout_ms=timeout_ms) is not None

    def click(self, view, name):
        return self.try_ask(cmd="click", view=view, name=name) is not None

    def wait_click(self, view, name, timeout_s=10):
        """Clicks once the button is visible and interactable."""
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if self.click(view, name):
                return True
            time.sleep(0.1)
        return False

    def back(self):
        self.ask(cmd="key", key="back")

    def screenshot(self, path):
        if os.path.exists(path):
            os.remove(path)
        self.ask(cmd="screenshot", file=path)
        size, deadline = -1, time.monotonic() + 10
        while time.monotonic() < deadline:  # written by the next frame; done when it settles
            now = os.path.getsize(path) if os.path.exists(path) else -1
            if now > 0 and now == size:
                return True
            size = now
            time.sleep(0.15)
        return False

    def empty_texts(self, view):
        """Visible text nodes with no text: labels the screen forgot to fill."""
        answer = self.try_ask(cmd="tree", view=view)
        if not answer:
            return []
        return [n["path"] for n in answer["nodes"]
                if n["name"].startswith("txt_") and n.get("visible") and not n.get("text")]

    def close(self):
        try:
            self.sock.sendall((json.dumps({"cmd": "lifecycle", "event": "quit"}) + "\n").encode())
            self.proc.wait(timeout=15)
        except Exception:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


def settle(seconds):
    """Lets tweens and count-downs move on before a picture is taken."""
    time.sleep(seconds)


def tour(client, out, report, battle=True, check_silent=False):
    shots = []

    def shot(screen, view, wait=0.6):
        settle(wait)
        path = os.path.join(out, f"{len(shots) + 1:02d}-{screen}.png")
        ok = client.screenshot(path)
        reached = ok and (view == "Loading" or view in client.open_views())
        entry = {"screen": screen, "view": view, "reached": reached,
                 "file": os.path.basename(path), "empty_texts": client.empty_texts(view),
                 "lookup_failures": [l for l in client.new_log_lines() if LOOKUP_FAILURES.search(l)]}
        shots.append(entry)
        return entry

    def missed(screen, view, why):
        shots.append({"screen": screen, "view": view, "reached": False, "why": why,
                      "lookup_failures": [l for l in client.new_log_lines()
                                          if LOOKUP_FAILURES.search(l)]})

    def back_to_main():
        """Closes screens with their own close buttons (the back key asks to quit)."""
        for _ in range(6):
            names = client.open_views()
            top = [n for n in names if n not in ("BackGround", "TopInfo", "Floating")]
            if not top or top[-1] == "Main":
                return
            view = top[-1]
            closed = False
            for name in ("btn_clean", "btn_close", "btn_back", "btn_return", "btn_bg"):
                if client.click(view, name):
                    closed = True
                    break
            if not closed:
                client.click("TopInfo", "btn_upicon")
            settle(0.4)

    # The loading overlay shows from the first frame until the main menu opens.
    shot("loading", "Loading", wait=0.0)
    # Then the login choice when no login is stored.
    if client.wait_view("CommonPrompt", timeout_ms=20000) and not client.wait_view("Main", timeout_ms=1):
        shot("login-choice", "CommonPrompt", wait=0.3)
        client.wait_click("CommonPrompt", "btn_guest_Login")
    if not client.wait_view("Main", timeout_ms=30000):
        missed("main", "Main", "the main menu did not open")
        report["screens"] = shots
        return
    main_entry = shot("main", "Main", wait=1.5)
    if check_silent:
        main_entry["silent_buttons"] = silent.silent_buttons(client, "Main", reopen=lambda: (
            back_to_main(), "Main" in client.open_views())[1])
        back_to_main()
        top_entry = {"screen": "top-bar", "view": "TopInfo", "reached": True, "lookup_failures": []}
        top_entry["silent_buttons"] = silent.silent_buttons(client, "TopInfo", reopen=lambda: (
            back_to_main(), "Main" in client.open_views())[1])
        shots.append(top_entry)
        back_to_main()

    def rows(view, name, index=0):
        return client.try_ask(cmd="click", view=view, name=name, index=index) is not None

    # Screens reached from the main menu and the top bar, each closed with its own button; some
    # show their inner panels and prompts on the way.
    def shop():
        if rows("PropBuy", "btn_state"):  # an entry's description face
            shot("shop-details", "PropBuy", wait=0.6)
            rows("PropBuy", "btn_text_con")
        if rows("PropBuy", "btn_buy") and client.wait_view("CommonPrompt", timeout_ms=4000):
            shot("buy-prompt", "CommonPrompt", wait=0.6)
            client.click("CommonPrompt", "btn_rewards")
            client.wait_view("CommonPrompt", open_=False, timeout_ms=4000)
            shot("shop-bought", "PropBuy", wait=1.5)

    def tasks():
        if rows("Task", "btn_receive") and client.wait_view("CommonPrompt", timeout_ms=4000):
            shot("reward-prompt", "CommonPrompt", wait=0.6)
            client.click("CommonPrompt", "btn_rewards")
            client.wait_view("CommonPrompt", open_=False, timeout_ms=4000)

    def settings():
        if client.click("Setting", "btn_twitter") and client.wait_view("Floating", timeout_ms=3000):
            shot("floating-message", "Floating", wait=0.3)

    def profile():
        if rows("PlayerInfo", "btn_medal"):
            shot("profile-medal", "PlayerInfo", wait=0.6)
            for name in ("btn_miaoshu_back", "btn_bg_back_miaoshu"):
                if client.click("PlayerInfo", name):
                    break
        for tab, screen in (("btn_power_low", "profile-abilities"), ("btn_adornment_low", "profile-frames")):
            if client.click("PlayerInfo", tab):
                shot(screen, "PlayerInfo", wait=0.8)

    for screen, view, button_view, button, inner in [
        ("shop", "PropBuy", "Main", "btn_prop", shop),
        ("ranking", "Ranking", "Main", "btn_ranking", None),
        ("daily-tasks", "Task", "Main", "btn_dailytask", tasks),
        ("friends", "Friends", "Main", "btn_friends", None),
        ("settings", "Setting", "Main", "btn_settings", settings),
        ("profile", "PlayerInfo", "TopInfo", "btn_upicon", profile),
    ]:
        if client.wait_click(button_view, button, timeout_s=5) and client.wait_view(view, timeout_ms=8000):
            entry = shot(screen, view, wait=1.2)
            if inner:
                inner()
            if check_silent:
                def reopen(button_view=button_view, button=button, view=view):
                    back_to_main()
                    return client.wait_click(button_view, button, timeout_s=5) and client.wait_view(
                        view, timeout_ms=8000)
                entry["silent_buttons"] = silent.silent_buttons(client, view, reopen)
        else:
            missed(screen, view, f"{button_view}/{button} did not open it")
        back_to_main()

    # The quit prompt (back key on the main menu), then cancelled.
    client.back()
    if client.wait_view("CommonPrompt", timeout_ms=5000):
        shot("quit-prompt", "CommonPrompt", wait=0.5)
        if not client.click("CommonPrompt", "btn_clean"):
            client.back()
        client.wait_view("CommonPrompt", open_=False, timeout_ms=5000)
    else:
        missed("quit-prompt", "CommonPrompt", "the back key opened no prompt")

    # A ranked battle: room list, search, battle, settlement.
    if client.wait_click("Main", "btn_play", timeout_s=5) and client.wait_view("RinkRoom", timeout_ms=8000):
        shot("ranked-rooms", "RinkRoom", wait=1.0)
    if battle and "RinkRoom" in client.open_views():
        # Room rows share their names: try each visible one, cheapest first.
        nodes = (client.try_ask(cmd="tree", view="RinkRoom") or {"nodes": []})["nodes"]
        rooms = []
        for n in nodes:
            if (n["name"].startswith("btn_") and n.get("visible") and n.get("interactable")
                    and "back" not in n["name"]):
                rooms.append((n["name"], sum(1 for r in rooms if r[0] == n["name"])))
        entered = False
        for name, index in rooms:
            if client.try_ask(cmd="click", view="RinkRoom", name=name, index=index) is None:
                continue
            if client.wait_view("RomFind", timeout_ms=3000):
                entered = True
                break
            if client.wait_view("CommonPrompt", timeout_ms=500):  # fee prompt: accept it
                client.click("CommonPrompt", "btn_enter")
                if client.wait_view("RomFind", timeout_ms=3000):
                    entered = True
                    break
        if entered:
            shot("search", "RomFind", wait=1.5)
            if client.wait_view("Battle", timeout_ms=60000):
                shot("battle", "Battle", wait=2.5)
                deadline = time.monotonic() + 20  # the answers show after the banner
                while time.monotonic() < deadline:
                    if client.try_ask(cmd="click", view="Battle", name="btn_area", index=1):
                        break
                    time.sleep(0.2)
                shot("battle-answered", "Battle", wait=1.5)
                if client.wait_view("Settlement", timeout_ms=300000):
                    shot("settlement", "Settlement", wait=2.0)
                    # The result panel's Continue leads to the places, scores and gold.
                    if client.wait_click("Settlement", "btn_result_back", timeout_s=5):
                        shot("settlement-places", "Settlement", wait=2.0)
                else:
                    missed("settlement", "Settlement", "the battle did not end in a settlement")
            else:
                missed("battle", "Battle", "no battle started from the search")
        else:
            missed("search", "RomFind", "no ranked room could be entered")
    elif not client.wait_view("RinkRoom", timeout_ms=1):
        missed("ranked-rooms", "RinkRoom", "Main/btn_play did not open it")
    back_to_main()

    # The friends' waiting room.
    if client.wait_click("Main", "btn_friends_play", timeout_s=5) and client.wait_view("WaitTeam", timeout_ms=8000):
        shot("waiting-room", "WaitTeam", wait=1.2)
    else:
        missed("waiting-room", "WaitTeam", "Main/btn_friends_play did not open it")
    back_to_main()

    report["screens"] = shots


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--exe", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--languages", nargs="*", default=LANGUAGES)
    ap.add_argument("--battle-in", nargs="*", default=None,
                    help="languages that also play a ranked battle (default: every language)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    reports, failed = {}, False
    for language in args.languages:
        out = os.path.join(args.out, language)
        os.makedirs(out, exist_ok=True)
        work = tempfile.mkdtemp(prefix=f"tour-{language}-")
        report = {"language": language}
        try:
            client = Client(args.exe, language, work)
        except ControlError as e:
            print(f"tour: {language}: {e}", file=sys.stderr)
            return 2
        first = language == args.languages[0]
        try:
            tour(client, out, report, battle=args.battle_in is None or language in args.battle_in,
                 check_silent=first)
            player = client.try_ask(cmd="player") or {}
        except ControlError as e:
            report["error"] = str(e)
            player = {}
        finally:
            client.close()
            report["log"] = os.path.join(work, "client.log")
        if first and "error" not in report:
            # The default mode keeps its player store in the data folder: the same guest again.
            try:
                kept, why = silent.relaunch_keeps_player(
                    lambda: Client(args.exe, language, work, log_name="relaunch.log"), player)
            except ControlError as e:
                kept, why = False, str(e)
            report.setdefault("screens", []).append(
                {"screen": "relaunch-keeps-player", "view": "Main", "reached": kept, "why": why,
                 "lookup_failures": []})
        reports[language] = report
        bad = [s for s in report.get("screens", [])
               if not s["reached"] or s["lookup_failures"] or s.get("silent_buttons")]
        failed |= bool(bad) or "error" in report
        print(f"tour: {language}: {len(report.get('screens', []))} screens, "
              f"{len(bad)} with problems{', ' + report['error'] if 'error' in report else ''}")
        for s in bad:
            print(f"  {s['screen']}: {s.get('why', '')} {s['lookup_failures'][:3]}"
                  f"{' silent buttons: ' + ', '.join(s['silent_buttons']) if s.get('silent_buttons') else ''}")
    with open(os.path.join(args.out, "report.json"), "w") as f:
        json.dump(reports, f, indent=1, ensure_ascii=False)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
