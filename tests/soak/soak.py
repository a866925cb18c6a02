#!/usr/bin/env python3
"""Headless memory soak: 5-minute battles from wave 0, each with 37 placements (13 Flasks thrown
from the ceiling slots, then 24 standing traps) and the hero firing, one after another for the
given game hours. The hero does not last much past eight minutes, so the battles are short and
left through the HUD. Runs three times (setup only, 1 hour, the full length) and prints each run's
peak RSS, so start, 1 h and end can be compared; add --curve to sample RSS during the full run.
Not part of ctest. Usage:

    tests/soak/soak.py build/brackenhold build/assets [HOURS] [--curve]
"""
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BATTLE_SECONDS = 300.0
LEAVE_SECONDS = 6.0  # the title settles before the next battle starts


def scripts(root, hours):
    head = open(os.path.join(HERE, "battle-head.script")).read()
    at = head.index("start-battle 0 new")
    prefix, battle = head[:at], head[at:]
    placing = sum(float(x) for x in re.findall(r"^wait ([0-9.]+)$", battle, re.M))
    fire = BATTLE_SECONDS - placing - LEAVE_SECONDS
    segment = ("set-store CoinLeft int 1000000\nset-stars 100\n" + battle +
               f"down 100 900\nwait {fire:.2f}\nup\nexpect-battle runEnded = 0\nleave-battle\nwait {LEAVE_SECONDS}\n")
    made = {}
    for name, battles in (("start", 0), ("1h", 12), ("end", int(round(hours * 12)))):
        path = os.path.join(root, f"soak-{name}.script")
        with open(path, "w") as out:
            out.write(prefix + (segment * battles if battles else battle))
        made[name] = path
    return made


def run(binary, assets, script, data, sample_every=None):
    # The log goes to a file: a pipe nobody reads while sampling would fill and stall the game.
    log_path = data + ".log"
    log = open(log_path, "w")
    process = subprocess.Popen([binary, "--headless", "--seed", "7", "--fresh-data-dir", "--data-dir", data,
                                "--assets", assets, "--script", script],
                               stdout=subprocess.DEVNULL, stderr=log)
    curve = []
    started = time.time()
    while True:
        # wait4 both reaps and reports the peak; polling any other way would reap it first.
        pid, status, usage = os.wait4(process.pid, os.WNOHANG if sample_every else 0)
        if pid != 0:
            break
        try:
            with open(f"/proc/{process.pid}/status") as status_file:
                rss = next(int(l.split()[1]) for l in status_file if l.startswith("VmRSS"))
            curve.append((time.time() - started, rss / 1024))
        except (OSError, StopIteration):
            pass
        time.sleep(sample_every)
    log.close()
    with open(log_path, errors="replace") as text:
        errors = text.read()
    failures = [l for l in errors.splitlines() if ".script:" in l]
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss / 1024, failures, curve


def main():
    binary, assets = sys.argv[1], sys.argv[2]
    hours = float(next((a for a in sys.argv[3:] if not a.startswith("--")), "3"))
    root = tempfile.mkdtemp(prefix="bh-soak-")
    status = 0
    for name, script in scripts(root, hours).items():
        curve_wanted = name == "end" and "--curve" in sys.argv
        code, peak, failures, curve = run(binary, assets, script, os.path.join(root, name),
                                          10.0 if curve_wanted else None)
        print(f"{name:5}: exit {code}, peak RSS {peak:.1f} MiB" + (f"  {failures[-1]}" if failures else ""))
        for seconds, rss in curve:
            print(f"       {seconds:6.0f} s wall: RSS {rss:.1f} MiB")
        status = status or code
    return status


if __name__ == "__main__":
    sys.exit(main())
