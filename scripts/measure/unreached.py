#!/usr/bin/env python3
"""Functions of our own folders (not platform/) that a --gc-sections link of
the program drops: strong or file-local definitions only (inline and template
copies are weak and left out). usage: unreached.py BUILD_DIR [-v]"""
import re, subprocess, sys, collections, os
out = sys.argv[1]
pat = re.compile(r"removing unused section '\.text\.([^']*)' in file '([^']*)\(([^)]*)\)'")
drops = collections.defaultdict(set)
for line in open(os.path.join(out, "gc.txt"), errors="replace"):
    m = pat.search(line)
    if m and not m.group(2).startswith("/") and not m.group(2).startswith("platform/"):
        drops[(m.group(2), m.group(3))].add(m.group(1))
kinds = {}
for archive in {a for a, _ in drops}:
    member = None
    for l in subprocess.run(["nm", os.path.join(out, archive)], capture_output=True, text=True).stdout.splitlines():
        if l.endswith(":") and not l.startswith(" "):
            member = l[:-1]; continue
        p = l.split()
        if len(p) == 3: kinds[(archive, member, p[2])] = p[1]
res = []
for (archive, member), syms in drops.items():
    for s in syms:
        k = kinds.get((archive, member, s), "?")
        if k not in ("T", "t"): continue
        d = subprocess.run(["c++filt", s], capture_output=True, text=True).stdout.strip()
        if re.search(r"(^|::)~|_GLOBAL__|qt_static_metacall|metaObject|qt_metacast|qt_metacall|staticMetaObject|lambda", d):
            continue
        folder = archive.split("/")[0]
        res.append((folder, member, d))
res.sort()
print("unreached functions:", len(res))
c = collections.Counter(f for f, _, _ in res)
print("  " + ", ".join(f"{f} {n}" for f, n in c.most_common()))
if "-v" in sys.argv:
    for f, m, d in res: print(f"{f}\t{m}\t{d}")
