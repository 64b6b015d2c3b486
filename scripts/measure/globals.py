#!/usr/bin/env python3
"""Mutable program-wide variables per folder and their reads from other folders.
Usage: globals.py BUILD_DIR"""
import subprocess, sys, os, re, collections
build = sys.argv[1]
libs = []
for root, _, files in os.walk(build):
    for f in files:
        m = re.match(r'libz950_(.+?)(_gui|_testing|_testmain|_qt)?\.a$', f)
        if m and m.group(2) not in ('_testing', '_testmain'):
            libs.append((os.path.join(root, f), os.path.relpath(root, build)))
defs = {}  # mangled -> folder
folder_defs = collections.defaultdict(set)
uses = collections.defaultdict(set)  # mangled -> folders using
skip = re.compile(r'^(_ZTV|_ZTI|_ZTS|_ZGV|_ZZ.*E.*_0$|__|\.)')
for path, folder in libs:
    out = subprocess.run(['nm', '-o', path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2: continue
        t, sym = parts[-2], parts[-1]
        if t in 'BD' and not skip.match(sym) and not sym.startswith('_ZZ'):
            defs[sym] = folder; folder_defs[folder].add(sym)
        elif t == 'U':
            uses[sym].add(folder)
dem = {}
allsyms = list(defs)
r = subprocess.run(['c++filt'], input='\n'.join(allsyms), capture_output=True, text=True).stdout.splitlines()
dem = dict(zip(allsyms, r))
total = 0; cross_total = 0
rows = []
for folder in sorted(folder_defs):
    syms = folder_defs[folder]
    cross = [s for s in syms if any(f != folder for f in uses.get(s, ()))]
    total += len(syms); cross_total += len(cross)
    rows.append((folder, len(syms), len(cross)))
for f, n, c in rows: print(f"{f:24s} {n:4d} mutable, {c:4d} read in another folder")
print(f"{'total':24s} {total:4d} mutable, {cross_total:4d} read in another folder")
if '-v' in sys.argv:
    for s, folder in sorted(defs.items(), key=lambda x: (x[1], dem[x[0]])):
        others = sorted(f for f in uses.get(s, ()) if f != folder)
        if others: print(f"  {folder}: {dem[s]} <- {', '.join(others)}")
