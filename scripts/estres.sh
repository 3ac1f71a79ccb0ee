#!/usr/bin/env bash
# Runs every test of a build many times at once, loading the machine the way a shared CI machine
# is loaded, and prints the tests that failed (with their output in the log it names).
#
#   scripts/estres.sh [build folder] [times] [jobs]     default: build 5 12
#
# Each ctest test runs up to `times` times (stopping at its first failure), `jobs` at once. Exits
# non-zero when any failed. Build the folder first (make test, or cmake --build).
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
TIMES=${2:-5}
JOBS=${3:-12}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

LOG=$(mktemp "${TMPDIR:-/tmp}/estres.XXXXXX.log")
start=$(date +%s)
ctest --test-dir "$BUILD" --repeat until-fail:"$TIMES" -j "$JOBS" --output-on-failure >"$LOG" 2>&1
rc=$?
end=$(date +%s)

failed=$(sed -n '/The following tests FAILED:/,$p' "$LOG" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
echo "$(grep -cE 'Test +#[0-9]+: ' "$LOG") test runs in $((end - start)) s ($TIMES times each at most, $JOBS at once); log: $LOG"
if [ -n "$failed" ]; then
  echo "Failed:"
  echo "$failed"
  exit 1
fi
[ $rc -eq 0 ] && echo "No failures." || { echo "ctest exited with $rc"; tail -20 "$LOG"; }
exit $rc
