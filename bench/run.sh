#!/usr/bin/env bash
# Builds the benchmark programs in Release (build-rel) and runs each one, then prints every figure
# with its baseline, ratio, target and "met" or "MISSED" as one table: each side as the median of its
# repetitions with their range, and the details printed under a figure (lines starting with "  · ":
# the paints of each side of a list, the parts of a sale).
#
#   bench/run.sh                 every program
#   bench/run.sh listas sync     only bench_listas and bench_sync
#
# BUILD_DIR (build-rel), JOBS (2) and CPUS (the cores to pin to with taskset, e.g. "6,7"; none by
# default) change how it runs. Each program's whole output stays in $BUILD_DIR/bench-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-rel}
JOBS=${JOBS:-2}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

programas=()
if [ $# -gt 0 ]; then
    for p in "$@"; do programas+=("bench_${p#bench_}"); done
else
    for f in bench/bench_*.cpp; do programas+=("$(basename "$f" .cpp)"); done
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELVARA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${programas[@]}"

fijar=()
if [ -n "${CPUS:-}" ]; then fijar=(taskset -c "$CPUS"); fi

salida="$BUILD/bench-out"
mkdir -p "$salida"
fallidos=()
for p in "${programas[@]}"; do
    echo "== $p" >&2
    if ! "${fijar[@]}" "$BUILD/bin/$p" >"$salida/$p.txt" 2>"$salida/$p.err"; then
        fallidos+=("$p")
    fi
done

echo
echo "Figures (Release$( [ -n "${CPUS:-}" ] && echo ", cores $CPUS"); on a loaded machine read the ratios, not the times)"
for p in "${programas[@]}"; do
    echo "-- $p"
    grep -E '(met|MISSED)$|^  · ' "$salida/$p.txt" || echo "   (no figure: see $salida/$p.txt)"
done
if [ ${#fallidos[@]} -gt 0 ]; then
    echo "Programs that failed: ${fallidos[*]}" >&2
    exit 1
fi
