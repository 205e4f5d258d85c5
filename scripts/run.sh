#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
# Arguments are passed to sixths (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache hits across clones: paths are hashed relative to the checkout.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target sixths
exec ./build/release/bin/sixths "$@"
