#!/usr/bin/env bash
# Functions of our own folders that the program (z950) never reaches:
# a --gc-sections link prints every section it drops.
# usage: gcsections.sh SRC OUTDIR [-v]
set -euo pipefail
src=$(realpath "$1"); out=$2
export CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ950_BENCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCMAKE_CXX_FLAGS="-ffunction-sections -fdata-sections" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,--gc-sections -Wl,--print-gc-sections" >/dev/null
rm -f "$out/z950" "$out/shell/z950"
nice -n 15 cmake --build "$out" --parallel "${Z950_JOBS:-2}" --target z950 > "$out/gc.txt" 2>&1 || { tail "$out/gc.txt"; exit 1; }
# keep text sections from objects of our folders (not platform/, not Qt moc glue)
grep -o "removing unused section '\.text\.[^']*' in file '[^']*'" "$out/gc.txt" \
  | sed -E "s/removing unused section '\.text\.([^']*)' in file '([^']*)'/\1 \2/" \
  | grep -v -E 'CMakeFiles/[^ ]*(moc|autogen|qrc)' \
  | grep -E "/(adaptive|app|changelog|curves|engine|graph|graphcmd|hwcal|modes|run|rundisplay|settings|setupeditor|shell|testdialogs|transfer|typedb|utility)/" \
  | while read -r sym file; do printf '%s\t%s\n' "$(echo "$sym" | c++filt)" "$(echo "$file" | sed -E 's#.*CMakeFiles/([^/]*)\.dir/#\1:#')"; done \
  | grep -v -E '^(std::|__gnu|Q[A-Z]|qt_|void std::|.*::~|.*operator)' | sort -u > "$out/unreached.txt"
echo "unreached functions: $(cut -f1 "$out/unreached.txt" | sort -u | wc -l)"
[ "${3:-}" = -v ] && cat "$out/unreached.txt"
exit 0
