#!/usr/bin/env bash
# Writes app/code-order.txt: the functions of bin/sixths that a start and the first seconds of play
# run, which the link lays out together at the front of the binary's code (app/CMakeLists.txt), so
# that the pages the kernel maps around each code fault hold code that runs.
# Functions missing from the list (new, renamed) still link, after it; a stale list costs memory only.
#
#   xvfb-run -a scripts/code-order.sh [build folder, default build/release]
#
# Needs valgrind (callgrind records every function that runs, including the C++ run-time's).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
binary=$(realpath "$build/bin/sixths")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The settings of a software-drawn window, and the benchmark's play: the home screen left, six
# pieces placed. The first run makes a fresh profile (the consent popup); the second returns to it.
sed 's/"renderer": "[a-z]*"/"renderer": "software"/' config/settings.json > "$work/settings.json"
printf 'wait 0.5\nclick PlayButton\nwait 0.4\ntap-slot 0\nwait 0.4\ntap-slot 3\nwait 0.4\ntap-slot 1\nwait 0.4\ntap-slot 4\nwait 0.4\ntap-slot 2\nwait 0.4\ntap-slot 5\n' > "$work/play.txt"
for run in fresh returning; do
  valgrind --tool=callgrind --callgrind-out-file="$work/$run.out" --compress-strings=no --compress-pos=no \
    --demangle=no "$binary" --config "$work/settings.json" --data-dir "$work/data" --window 540x1170 \
    --script "$work/play.txt" --seconds 5 > /dev/null 2> "$work/$run.log" ||
    { cat "$work/$run.log" >&2; exit 1; }
done

# Every function of the binary that ran, once, sorted so that the list changes only where the code
# did (callgrind marks a recursive call's level with a quote; the name is what comes before it).
awk -v binary="$binary" '
  /^ob=/ { object = substr($0, 4); next }
  /^fn=/ {
    name = substr($0, 4)
    sub(/\047[0-9]+$/, "", name)
    if (object == binary && name !~ /^0x/) print name
  }' "$work/fresh.out" "$work/returning.out" | LC_ALL=C sort -u > app/code-order.txt
echo "code-order: $(wc -l < app/code-order.txt) functions written to app/code-order.txt"
