#!/usr/bin/env bash
# The three call paths (Run key to stored record; setup Save to the dBase
# write; Utility statistics from file to window), each measured on the real
# program under callgrind: files and functions crossed per folder, and the
# calls that go against the folder graph. Needs valgrind.
# usage: scripts/measure/callpaths.sh BUILD_DIR [-v]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
verbose=${2:-}
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)"; exit 1; }
program="$build/z950_scripted"
# The station the build was made with (a build of an older commit has its own).
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Control names to their numbers, as the program tests' scripts are read.
numbered() {
  python3 - "$top/resources" "$1" <<'PY'
import re, sys, glob
ids = {"ui::IDOK": 1, "ui::IDCANCEL": 2, "ui::IDYES": 6, "ui::IDNO": 7}
for h in glob.glob(sys.argv[1] + "/*_ids.h"):
    ns = None
    for line in open(h):
        m = re.match(r'namespace (ids::\w+) \{', line)
        if m: ns = m.group(1)
        m = re.match(r'inline constexpr int (k\w+) = (\d+);', line)
        if m and ns: ids[ns + "::" + m.group(1)] = int(m.group(2))
for line in open(sys.argv[2]):
    if line.startswith("#"): continue
    if line.startswith("click ") and not line[6:].strip().isdigit():
        line = "click %d\n" % ids[line[6:].strip()]
    sys.stdout.write(line)
PY
}

profile() {  # station folder, script, profile
  numbered "$here/callpaths/$2" > "$work/$2"
  (cd "$1" && QT_QPA_PLATFORM=offscreen Z950_UI_SCRIPT="$work/$2" \
     valgrind --tool=callgrind --callgrind-out-file="$3" "$program" >"$3.log" 2>&1) ||
    { echo "the program failed on $2:"; grep -v '^==' "$3.log" | tail -5; exit 1; }
}

station() {
  cp -r "$source/station" "$1"
  sed -i 's/pacing = realtime/pacing = fast/' "$1/simulator.txt"
}

station "$work/run"
profile "$work/run" run_key.txt "$work/run.cg"
echo "== Run key to stored record"
python3 "$here/callpaths.py" "$work/run.cg" 'RunFrame1::run_command(char)' 'run_mode_test(' \
  'on_asio_buffer_switch(' 'run_analysis_worker(' $verbose

station "$work/setup"
profile "$work/setup" setup_save.txt "$work/setup.cg"
echo "== Setup Save to the dBase write"
python3 "$here/callpaths.py" "$work/setup.cg" 'EditParZ9::on_ok()' 'save_as_reference(' $verbose

# The run's record under two type names, so that the list offers a choice.
python3 - "$work/run/drives/c/V7/DATA/V7M_STAT.DAT" <<'PY'
import sys
b = open(sys.argv[1], "rb").read()
open(sys.argv[1], "wb").write(b.replace(b"SPEAKER-DEMO", b"SPEAKER-DEMA", 1) + b)
PY
profile "$work/run" utility_stat.txt "$work/utility.cg"
echo "== Utility statistics from file to window"
python3 "$here/callpaths.py" "$work/utility.cg" 'run_stat_data_utility(' 'UtilView2::' 'UtilFrame2::' $verbose
