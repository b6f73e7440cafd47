#!/usr/bin/env python3
"""CPU cost of the client's window against a bare clear + present program, in one run.

Runs under Xvfb (re-executes itself through xvfb-run when no display is set). Per round it
measures, each over the same span and from /proc (user + system time of every thread):
  reference  clear_present, the same kind of window doing nothing but clear and present at 60 Hz
  menu       the client on the main menu (the backdrop animates)
  still      the client on the ranking list, where nothing moves
  reference  again, so each client figure has a reference measured minutes apart at most
  battle     the client in a ranked battle against the robots
and prints each client figure as a ratio to the mean of the round's references, with the client's
frame rate (from its QUIZ_FRAME_STATS lines) and memory.

  bench/window/window_cpu.py [--build build/release] [--seconds 20] [--rounds 1] [--cores 0,1]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "tour"))
import tour  # noqa: E402  (the tour's control-channel client)

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime of every thread


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        m = re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M)
    return int(m.group(1)) / 1024 if m else 0.0


def pin(pid, cores):
    if cores:
        subprocess.run(["taskset", "-a", "-p", "-c", cores, str(pid)], check=True, stdout=subprocess.DEVNULL)


def measure(pid, seconds, warm=2.0):
    """Cores used over `seconds` after `warm` seconds of settling."""
    time.sleep(warm)
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu_seconds(pid), time.monotonic()
    return (c1 - c0) / (t1 - t0), t0, t1


def reference(exe, seconds, cores):
    proc = subprocess.Popen([exe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.3)
        pin(proc.pid, cores)
        cores_used, _, _ = measure(proc.pid, seconds)
        return cores_used
    finally:
        proc.terminate()
        proc.wait()


def fps_between(client, t0, t1, started):
    """Mean of the frame-rate lines the client logged between t0 and t1 (monotonic times)."""
    rates = []
    for line in client.log_text().splitlines():
        m = re.search(r"frame stats: ([\d.]+) fps", line)
        if m:
            rates.append(float(m.group(1)))
    # One line per second since the client started: keep the ones inside the window.
    first, last = int(t0 - started), int(t1 - started)
    window = rates[first:last] or rates[-max(1, last - first):]
    return statistics.mean(window) if window else 0.0


def enter_battle(client):
    if not (client.wait_click("Main", "btn_play", timeout_s=5) and client.wait_view("RinkRoom", timeout_ms=8000)):
        return False
    nodes = (client.try_ask(cmd="tree", view="RinkRoom") or {"nodes": []})["nodes"]
    rooms = []
    for n in nodes:
        if n["name"].startswith("btn_") and n.get("visible") and n.get("interactable") and "back" not in n["name"]:
            rooms.append((n["name"], sum(1 for r in rooms if r[0] == n["name"])))
    for name, index in rooms:
        if client.try_ask(cmd="click", view="RinkRoom", name=name, index=index) is None:
            continue
        if client.wait_view("RomFind", timeout_ms=3000):
            break
        if client.wait_view("CommonPrompt", timeout_ms=500):
            client.click("CommonPrompt", "btn_enter")
            if client.wait_view("RomFind", timeout_ms=3000):
                break
    return client.wait_view("Battle", timeout_ms=60000)


def run_client(exe, seconds, cores):
    work = tempfile.mkdtemp(prefix="window-cpu-")
    os.environ["QUIZ_FRAME_STATS"] = "1"
    started = time.monotonic()
    client = tour.Client(exe, "English", work)
    out = {}
    try:
        pin(client.proc.pid, cores)
        if client.wait_view("CommonPrompt", timeout_ms=20000) and not client.wait_view("Main", timeout_ms=1):
            client.wait_click("CommonPrompt", "btn_guest_Login")
        if not client.wait_view("Main", timeout_ms=30000):
            raise tour.ControlError("the main menu did not open")
        pin(client.proc.pid, cores)  # threads started since
        used, t0, t1 = measure(client.proc.pid, seconds)
        out["menu"] = (used, fps_between(client, t0, t1, started), rss_mb(client.proc.pid))
        if client.wait_click("Main", "btn_ranking", timeout_s=5) and client.wait_view("Ranking", timeout_ms=8000):
            used, t0, t1 = measure(client.proc.pid, seconds)
            out["still"] = (used, fps_between(client, t0, t1, started), rss_mb(client.proc.pid))
            client.click("Ranking", "btn_back") or client.click("Ranking", "btn_close")
            client.wait_view("Ranking", open_=False, timeout_ms=5000)
        out["pid"] = client.proc.pid
        return client, out, started
    except Exception:
        client.close()
        raise


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--rounds", type=int, default=1)
    ap.add_argument("--cores", default="", help="taskset CPU list for both programs, e.g. 0,1")
    args = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("window_cpu: no display and no xvfb-run", file=sys.stderr)
            return 2
        env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", SDL_NO_SIGNAL_HANDLERS="1")
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 720x1280x24 -nolisten tcp",
                                sys.executable, *sys.argv], env=env)
    exe = os.path.join(args.build, "quizclient")
    ref_exe = os.path.join(args.build, "bench", "clear_present")
    results = {"reference": [], "menu": [], "still": [], "battle": []}
    for _ in range(args.rounds):
        refs = [reference(ref_exe, args.seconds, args.cores)]
        client, out, started = run_client(exe, args.seconds, args.cores)
        try:
            refs.append(reference(ref_exe, args.seconds, args.cores))
            if enter_battle(client):
                used, t0, t1 = measure(client.proc.pid, args.seconds, warm=3.0)
                ended = "Battle" not in client.open_views()
                out["battle"] = (used, fps_between(client, t0, t1, started), rss_mb(client.proc.pid))
                if ended:
                    print("window_cpu: the battle ended inside the window; its figure is short", file=sys.stderr)
        finally:
            client.close()
        ref = statistics.mean(refs)
        results["reference"].append((ref, 60.0, 0.0))
        for case in ("menu", "still", "battle"):
            if case in out:
                used, fps, rss = out[case]
                results[case].append((used, fps, rss, used / ref if ref > 0 else float("inf")))
    print(f"window CPU over {args.seconds:.0f} s per case, {args.rounds} round(s)"
          f"{', cores ' + args.cores if args.cores else ''}")
    refs = [r[0] for r in results["reference"]]
    print(f"  reference clear+present: {statistics.median(refs):.3f} cores")
    goals = {"menu": 2.0, "still": 1.2, "battle": 3.0}
    for case in ("menu", "still", "battle"):
        rows = results[case]
        if not rows:
            print(f"  {case}: not reached")
            continue
        print(f"  {case}: {statistics.median(r[0] for r in rows):.3f} cores, "
              f"{statistics.median(r[1] for r in rows):.1f} fps, RSS {statistics.median(r[2] for r in rows):.0f} MB, "
              f"ratio {statistics.median(r[3] for r in rows):.2f}x (goal <= {goals[case]:.1f}x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
