#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
# Arguments are passed to sixths (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache hits across clones: paths are hashed relative to the checkout.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
./scripts/install-deps.sh
cmake --preset release >/dev/null
# The game, and the standalone server and benchmarks the README points to.
cmake --build --preset release --target sixths sixths-devserver sixths_bench
exec ./build/release/bin/sixths "$@"
