#!/usr/bin/env python3
"""Call path of one user action from a callgrind profile of the whole program.

usage: callpaths.py PROFILE ROOT_SUBSTRING [ROOT_SUBSTRING ...] [-v]

Takes the functions reachable by calls from the roots (functions whose name
contains a root substring), keeps those defined in our folders (not Qt, libc,
platform/ counted apart), and prints: files and functions crossed per folder,
and the calls that go up the folder order (a lower folder calling a higher
one, which only a link table, callback or std::function can do).
"""
import re, sys, collections

ORDER = ["platform", "app", "resources", "settings", "typedb", "curves", "graph", "changelog",
         "adaptive", "engine", "rundisplay", "graphcmd", "testdialogs", "hwcal", "setupeditor",
         "run", "utility", "transfer", "modes", "shell"]

def folder(path):
    m = re.search(r'/build/\.\./([^ ]+)$', path) or re.search(r'/work/(?:main|wt\w+)/([^ ]+)$', path)
    if not m: return None
    rel = m.group(1)
    top = rel.split('/')[0]
    return (top, rel) if top in ORDER else None

def parse(fname):
    names = {"fl": {}, "fn": {}}
    cur_fl = cur_fn = None
    cfl = cfn = None
    fn_file = {}
    defined = set()
    edges = collections.defaultdict(int)
    def name(kind, spec):
        m = re.match(r'\((\d+)\)(?: (.*))?', spec)
        if not m: return spec
        i, n = m.group(1), m.group(2)
        table = names["fl" if kind in ("fl", "fi", "fe", "cfi", "cfl") else "fn"]
        if n is not None: table[i] = n
        return table.get(i, "?")
    for line in open(fname, errors="replace"):
        line = line.rstrip("\n")
        if "=" not in line.split(" ")[0]: 
            continue
        key, _, val = line.partition("=")
        if key == "fl": cur_fl = name("fl", val); cfl = None
        elif key in ("fi", "fe"): name("fl", val)
        elif key == "fn":
            cur_fn = name("fn", val); fn_file[cur_fn] = cur_fl; defined.add(cur_fn); cfl = None
        elif key in ("cfl", "cfi"): cfl = name("cfl", val)
        elif key == "cfn":
            cfn = name("cfn", val)
            if cfn not in defined: fn_file[cfn] = cfl or cur_fl
        elif key == "calls":
            edges[(cur_fn, cfn)] += int(val.split()[0])
            cfl = None
    return fn_file, edges

def defined_in(qualified):
    """The folder of a function whose profile entry names no file of ours."""
    import subprocess
    last = qualified.split("::")[-1]
    out = subprocess.run(["git", "-C", SRC, "grep", "-l", "-E", r"^[A-Za-z].*\b%s\(" % re.escape(last),
                          "--", "*.cpp", ":!*tests*"], capture_output=True, text=True).stdout.split()
    if not out: return None
    top = out[0].split("/")[0]
    return (top, out[0]) if top in ORDER else None

import os
SRC = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

def dependencies():
    """Each folder and every folder below it, from the includes of its product files."""
    import subprocess
    files = subprocess.run(["git", "-C", SRC, "ls-files", "*.cpp", "*.h"],
                           capture_output=True, text=True).stdout.split()
    direct = collections.defaultdict(set)
    for f in files:
        top = f.split("/")[0]
        if top not in ORDER or "/tests/" in f: continue
        for line in open(os.path.join(SRC, f), errors="replace"):
            m = re.match(r'#include "(\w+)/', line)
            if m and m.group(1) in ORDER and m.group(1) != top: direct[top].add(m.group(1))
    below = {}
    def walk(f, seen):
        for d in direct.get(f, ()):
            if d not in seen: seen.add(d); walk(d, seen)
        return seen
    for f in ORDER: below[f] = walk(f, set())
    return below

def main():
    args = [a for a in sys.argv[1:] if not a.startswith("-")]
    verbose = "-v" in sys.argv
    fn_file, edges = parse(args[0])
    roots = args[1:]
    out = collections.defaultdict(set)
    for (a, b) in edges: out[a].add(b)
    start = [f for f in fn_file if any(r in f for r in roots)]
    seen = set(start); stack = list(start)
    def opaque(f):
        # Shared dispatchers: following them would reach every window's
        # handler, not the ones this action calls.
        path = fn_file.get(f, "")
        if "/platform/ui/" in path or "libQt6" in path: return True
        return bool(re.match(r'std::function<[^>]*\(\)>::operator\(\)', f))
    while stack:
        f = stack.pop()
        if opaque(f) and f not in start: continue
        for g in out.get(f, ()):
            if g not in seen: seen.add(g); stack.append(g)
    ours = {f: folder(fn_file.get(f, "")) for f in seen}
    # A lambda handed over as a std::function is compiled into the library's
    # handler template: it belongs to the function that wrote it.
    home = {}
    for f in fn_file:
        v = folder(fn_file[f] or "")
        if v: home.setdefault(re.sub(r'\(.*', '', f), v)
    for f, v in list(ours.items()):
        if v: continue
        m = re.search(r'_Function_handler<[^,]*, ([\w:~]+)\([^)]*\)(?: const)?::\{lambda', f)
        if m and m.group(1) not in home:
            home[m.group(1)] = defined_in(m.group(1))
        if m and home.get(m.group(1)):
            ours[f] = (home[m.group(1)][0], home[m.group(1)][1])
    ours = {f: v for f, v in ours.items() if v}
    files = collections.defaultdict(set); funcs = collections.Counter()
    for f, (top, rel) in ours.items():
        files[top].add(rel); funcs[top] += 1
    prod = [t for t in files if t != "platform"]
    print("roots:", ", ".join(sorted(start)[:6]))
    print("product code: %d functions in %d files, %d folders; platform: %d functions in %d files" % (
        sum(funcs[t] for t in prod), sum(len(files[t]) for t in prod), len(prod),
        funcs["platform"], len(files["platform"])))
    for t in sorted(files, key=ORDER.index):
        print("  %-12s %3d files %4d functions" % (t, len(files[t]), funcs[t]))
    below = dependencies()
    ups = collections.Counter()
    upsamples = collections.defaultdict(list)
    for (a, b) in edges:
        if a in ours and b in ours:
            ta, tb = ours[a][0], ours[b][0]
            # The framework calling a window's handlers is how every window
            # runs, not a way back.
            if "/platform/ui/" in fn_file.get(a, ""): continue
            if ta != tb and ta != "platform" and tb not in below[ta]:
                ups[(ta, tb)] += 1
                upsamples[(ta, tb)].append((a, b))
    print("calls against the folder graph (back and forth): %d edges" % sum(ups.values()))
    for (ta, tb), n in sorted(ups.items(), key=lambda x: -x[1]):
        print("  %s -> %s: %d" % (ta, tb, n))
        if verbose:
            for a, b in upsamples[(ta, tb)][:6]:
                print("      %s\n        -> %s" % (a[:110], b[:110]))
    if verbose:
        for t in sorted(files, key=ORDER.index):
            print(t, ":", " ".join(sorted(files[t])))

main()
