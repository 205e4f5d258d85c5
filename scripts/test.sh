#!/usr/bin/env bash
# Installs what is missing, builds the dev preset and runs the whole test suite.
# Window tests need a display: without one, the suite runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache hits across clones: paths are hashed relative to the checkout.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
./scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --preset dev -j "$(nproc)" "$@"
fi
exec ctest --preset dev -j "$(nproc)" "$@"
