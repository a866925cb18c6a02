#!/usr/bin/env python3
"""Kills the game at each of its first N fdatasync calls (strace's fault injection) while it
places traps on a fresh store, then checks that no purchase was lost: the trap records form a
prefix of the placements an unkilled run accepts (a Wall that monsters break later clears its
own record), "TotalCoinSpent" is exactly what those traps cost, and "CoinLeft" is never below the
start minus that. Not part of ctest (it needs strace); run it by hand:

    tests/killpoints/kill_at_sync.py build/brackenhold build/assets [N]
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "purchases.script")
# price = base + step x (traps of the kind already standing), as the economy table has it
PRICES = {0: (30, 25), 1: (30, 10), 2: (25, 0), 3: (50, 30), 4: (10, 0), 5: (70, 15), 6: (60, 15),
          7: (25, 0), 8: (80, 28), 9: (35, 0), 10: (110, 30), 11: (300, 150), 12: (50, 50)}


WALL = 2


def run_game(binary, assets, data, kill_at=None):
    command = [binary, "--headless", "--seed", "7", "--fresh-data-dir", "--data-dir", data, "--assets", assets,
               "--script", SCRIPT]
    if kill_at is not None:
        command = ["strace", "-f", "-o", "/dev/null", "-e", "trace=fdatasync",
                   "-e", f"inject=fdatasync:signal=KILL:when={kill_at}"] + command
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def placements(binary, assets, root):
    """The start coins, and the placements an unkilled run accepts, in order (from its log)."""
    with open(SCRIPT) as script:
        for line in script:
            words = line.split()
            if words[:2] == ["set-store", "CoinLeft"]:
                start = int(words[3])
    reference = run_game(binary, assets, os.path.join(root, "reference"))
    found = []
    for match in re.finditer(r"^save_0_(\d+)_(\d+)_Type,(\d+)$", reference.stderr, re.M):
        found.append((int(match.group(3)), int(match.group(1)), int(match.group(2))))
    return start, found


def stored(data_dir):
    db = sqlite3.connect(os.path.join(data_dir, "store.sqlite"))
    try:
        values = dict(db.execute("SELECT key, value FROM kv").fetchall())
    except sqlite3.OperationalError:
        values = {}  # killed before the table was first committed: nothing was bought either
    db.close()
    return values


def main():
    binary, assets = sys.argv[1], sys.argv[2]
    points = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    root = tempfile.mkdtemp(prefix="bh-killpoints-")
    start, placed = placements(binary, assets, root)
    if not placed:
        print("the unkilled run placed no trap: nothing to test")
        return 2
    counts = {}
    spent_after = [0]
    for kind, _, _ in placed:
        base, step = PRICES[kind]
        spent_after.append(spent_after[-1] + base + step * counts.get(kind, 0))
        counts[kind] = counts.get(kind, 0) + 1

    lost = 0
    killed = 0
    for n in range(1, points + 1):
        data = os.path.join(root, str(n))
        run = run_game(binary, assets, data, kill_at=n)
        killed += run.returncode != 0
        values = stored(data)
        present = [values.get(f"0_{x}_{y}_Type") == k for k, x, y in placed]
        bought = max((i + 1 for i, here in enumerate(present) if here), default=0)
        prefix = all(present[i] or placed[i][0] == WALL for i in range(bought))
        spent = values.get("TotalCoinSpent", 0)
        coins = values.get("CoinLeft", start)
        whole = prefix and spent == spent_after[bought] and coins >= start - spent
        records = placed[:bought]
        lost += not whole
        print(f"kill at fdatasync {n:3}: {len(records):2} traps stored, spent {spent:5}, coins {coins:6}"
              f"{'' if whole else '  <- purchase lost'}")
    shutil.rmtree(root)
    print(f"{lost} of {points} kill points lost a purchase ({killed} runs were killed)")
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
