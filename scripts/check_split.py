#!/usr/bin/env python3
"""Shows that a file split by job moved its code without changing it.

    scripts/check_split.py REV:OLD_FILE NEW_FILE...

OLD_FILE is read as it was at git revision REV; the NEW_FILEs as they are in
the working tree (the old file's own name among them when it stays). Every
non-blank line of the old file must land in exactly one new file, in runs of
lines as they stood. The new files may add only what a file of its own needs:
includes, `#pragma once`, namespace braces and comment lines; any other line
they add, and any old line that lands nowhere, is listed and fails the check.

Runs are matched longest first across all the new files, so a short line that
recurs (a closing brace, an include) is claimed by the run it belongs to.
"""

import re
import subprocess
import sys
from pathlib import Path

GLUE = re.compile(r"^(#include\s|#pragma once$|namespace(\s+\w+)?\s*\{$|\}\s*//\s*namespace\b|//)")


def non_blank(text):
    """(line number, line without trailing blanks) of each non-blank line."""
    return [(n, line.rstrip()) for n, line in enumerate(text.splitlines(), 1) if line.strip()]


def match_runs(old, news):
    """Claims runs of equal lines, longest first. Returns the old line's owner
    ((file, index) or None) and, per new file, which lines were claimed."""
    old_owner = [None] * len(old)
    claimed = [[False] * len(lines) for lines in news]
    where = {}
    for i, (_, line) in enumerate(old):
        where.setdefault(line, []).append(i)
    while True:
        best = (0, None, None, None)
        for f, lines in enumerate(news):
            # run[(i, j)]: how many equal, unclaimed lines start at old i and new j.
            run = {}
            for j in range(len(lines) - 1, -1, -1):
                if claimed[f][j]:
                    continue
                for i in where.get(lines[j][1], ()):
                    if old_owner[i] is not None:
                        continue
                    length = 1 + run.get((i + 1, j + 1), 0)
                    run[(i, j)] = length
                    if length > best[0] or (length == best[0] and (f, j) < (best[1], best[3])):
                        best = (length, f, i, j)
        length, f, i, j = best
        if length == 0:
            return old_owner, claimed
        for k in range(length):
            old_owner[i + k] = (f, j + k)
            claimed[f][j + k] = True


def main(argv):
    if len(argv) < 3 or ":" not in argv[1]:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    rev, old_path = argv[1].split(":", 1)
    try:
        old_text = subprocess.run(["git", "show", f"{rev}:{old_path}"], check=True, capture_output=True,
                                  text=True).stdout
    except subprocess.CalledProcessError as error:
        print(f"cannot read {old_path} at {rev}: {error.stderr.strip()}", file=sys.stderr)
        return 2
    paths = argv[2:]
    old = non_blank(old_text)
    news = [non_blank(Path(p).read_text()) for p in paths]
    old_owner, claimed = match_runs(old, news)

    lost = [(n, line) for (n, line), owner in zip(old, old_owner) if owner is None]
    added = []
    for f, lines in enumerate(news):
        for (n, line), taken in zip(lines, claimed[f]):
            if not taken:
                added.append((paths[f], n, line, bool(GLUE.match(line.lstrip()))))
    foreign = [a for a in added if not a[3]]

    print(f"{old_path} at {rev}: {len(old)} non-blank lines")
    for f, p in enumerate(paths):
        landed = sum(1 for owner in old_owner if owner and owner[0] == f)
        print(f"  {landed:5d} land in {p} ({len(news[f])} non-blank lines)")
    placed = sum(1 for owner in old_owner if owner)
    print(f"  {placed} of {len(old)} land in exactly one new file; {len(lost)} land nowhere")
    print(f"  {len(added)} lines only in the new files: {len(added) - len(foreign)} includes, namespace braces "
          f"or comments, {len(foreign)} other")
    for n, line in lost:
        print(f"  lost    {old_path}:{n}: {line}")
    for p, n, line, glue in added:
        print(f"  {'added' if glue else 'ADDED'}   {p}:{n}: {line}")
    ok = not lost and not foreign
    print("every line moved unchanged" if ok else "NOT a plain move")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
