#!/usr/bin/env bash
# The simulator's summary is the same bytes under `mpirun -np 3` as from one process of two workers.
#   scripts/check-simulate-mpi.sh [BIN_DIR]     (default build/dev/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/dev/bin}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root=()
if [ "$(id -u)" -eq 0 ]; then root=(--allow-run-as-root); fi
# Small enough for well under a minute on two cores.
args=(--players "${SIM_CHECK_PLAYERS:-6}" --days 2 --seed 3 --variants examples/inter-delay.json)
mpirun -np 3 --oversubscribe "${root[@]}" "$bin/sixths" simulate "${args[@]}" --jobs 1 --out "$work/ranks" >"$work/ranks.log" 2>&1 ||
  { cat "$work/ranks.log"; exit 1; }
"$bin/sixths" simulate "${args[@]}" --jobs 2 --out "$work/one" >"$work/one.log" 2>&1 || { cat "$work/one.log"; exit 1; }
for file in summary.json summary.txt; do
  cmp "$work/ranks/$file" "$work/one/$file"
done
echo "simulate: the summary under mpirun -np 3 is the one of --jobs 2"
