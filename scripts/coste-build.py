#!/usr/bin/env python3
"""Sums a build's steps by kind, from <build>/.ninja_log (wall seconds of each step).

Where <build>/cpu.log exists (a build configured with
  -DCMAKE_CXX_COMPILER_LAUNCHER=<this folder>/cpu-paso.sh -DCMAKE_CXX_LINKER_LAUNCHER=<same>)
each compile and link is counted by its CPU seconds (user + sys) instead; the other steps (moc, uic,
rcc runs) keep their wall time.
Usage: scripts/coste-build.py <build dir>
"""
import collections
import os
import re
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build"

KINDS = [
    ("moc/qrc output compile", re.compile(r"(mocs_compilation|qrc_[^/]*)\.cpp\.o$")),
    ("moc/uic/rcc runs", re.compile(r"_autogen/(timestamp|mocs_compilation\.cpp|include)|/\.rcc/|qrc_[^/]*\.cpp$|_autogen$")),
    ("compile App", re.compile(r"^app/CMakeFiles/.*\.o$")),
    ("compile tests", re.compile(r"^tests/.*\.(o|gch)$")),
    ("compile bench", re.compile(r"^bench/.*\.o$")),
    ("link", re.compile(r"(^bin/|\.so(\.[0-9.]+)?$|\.a$)")),
]

# The last run of each output; a command with several outputs is counted once.
steps = {}
with open(os.path.join(build, ".ninja_log")) as log:
    for line in log:
        if line.startswith("#"):
            continue
        start, end, _, output, cmdhash = line.rstrip("\n").split("\t")
        steps[output] = (int(start), int(end), cmdhash)
commands = {}
for output, (start, end, cmdhash) in steps.items():
    commands.setdefault((start, end, cmdhash), output)

cpu = {}
cpu_log = os.path.join(build, "cpu.log")
if os.path.exists(cpu_log):
    with open(cpu_log) as log:
        for line in log:
            parts = line.split(" ", 3)
            if len(parts) == 4 and re.match(r"^[0-9.]+$", parts[0]):
                cpu[parts[3].strip()] = float(parts[0]) + float(parts[1])

total = collections.Counter()
count = collections.Counter()
for (start, end, _), output in commands.items():
    kind = next((name for name, pattern in KINDS if pattern.search(output)), "other")
    seconds = cpu.get(output, (end - start) / 1000.0)
    total[kind] += seconds
    count[kind] += 1

print(f"{'kind':26} {'steps':>6} {'seconds':>9}")
for name in [k for k, _ in KINDS] + ["other"]:
    if count[name]:
        print(f"{name:26} {count[name]:6} {total[name]:9.0f}")
print(f"{'all':26} {sum(count.values()):6} {sum(total.values()):9.0f}")
print("(compile and link: CPU seconds)" if cpu else "(wall seconds of each step)")
