#!/usr/bin/env bash
# duplicates over product code only (no tests, bench, fuzz, tools, build dirs)
src=${1:-.}
tmp=$(mktemp -d)
(cd "$src" && git ls-files '*.cpp' '*.h' | grep -v -E '(^|/)tests/|^bench/|^fuzz/|^tools/|/testing/' | while read -r f; do mkdir -p "$tmp/$(dirname "$f")"; cp "$f" "$tmp/$f"; done)
duplicates --repo "$tmp" --seconds 120 --most 200 > "$tmp.out" 2>&1
head -1 "$tmp.out"
echo "letter for letter: $(grep -E '^D[0-9]+ ' "$tmp.out" | grep -v -c ' shape')"
[ "${2:-}" = -v ] && cat "$tmp.out"
rm -rf "$tmp" "$tmp.out"
