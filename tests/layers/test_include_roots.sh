#!/usr/bin/env bash
# Each App library's include folders as the build gives them (<folders>/<library>.txt, one a line),
# one probe a library: a deliberate include of a header above the layer fails to compile because
# the header is not found, though it exists in app/; a header of every other folder above is not
# found either, and, so that the test cannot pass for a wrong reason, a header of every folder the
# layer may see is (__has_include searches as #include does, without reading the header).
# Usage: test_include_roots.sh <compiler> <standard flag> <folders> <app folder>
set -uo pipefail
CXX=$1 STD=$2 FOLDERS=$(realpath "$3") APP=$(realpath "$4")
[ -d "$APP/core" ] || { echo "FAIL: $APP is not app/"; exit 1; }
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
cd "$probe_dir" || exit 1
failures=0

# A header of an app/ folder, written from app/ ("models/arca_model.h"): the first by name, in `h`.
header_in() {
  local files=("$APP/$1"/*.h)
  h=${files[0]#"$APP/"}
  [ -f "$APP/$h" ] || { echo "FAIL: no header in app/$1 to probe with"; failures=$((failures + 1)); return 1; }
}

# check <library> <folders it may see> <folders above it>
check() {
  local lib=$1 probe="" h upward="" out
  [ -r "$FOLDERS/$lib.txt" ] || { echo "FAIL: no include folders for $lib"; failures=$((failures + 1)); return; }
  for folder in $2; do
    header_in "$folder" || continue
    probe+=$'#if !__has_include("'"$h"$'")\n#error "'"$h"$' is not found"\n#endif\n'
  done
  for folder in $3; do
    header_in "$folder" || continue
    probe+=$'#if __has_include("'"$h"$'")\n#error "'"$h"$' is found, above the layer"\n#endif\n'
    upward=${upward:-$h}
  done
  local -a flags=()
  while IFS= read -r dir; do [ -n "$dir" ] && flags+=("-I$dir"); done < <(awk '!seen[$0]++' "$FOLDERS/$lib.txt")
  printf '%s' "$probe" >"probe_$lib.cpp"
  if ! out=$("$CXX" "$STD" -E "${flags[@]}" "probe_$lib.cpp" -o /dev/null 2>&1); then
    echo "FAIL: $lib:"; echo "$out" | grep -E 'error' | head -10; failures=$((failures + 1))
  fi
  # The deliberate include, alone: GCC reports no missing header once __has_include has looked for it.
  [ -n "$upward" ] || return
  printf '#include "%s"\n' "$upward" >"upward_$lib.cpp"
  if out=$("$CXX" "$STD" -E "${flags[@]}" "upward_$lib.cpp" -o /dev/null 2>&1); then
    echo "FAIL: $lib compiles an include of $upward, above its layer"; failures=$((failures + 1))
  elif ! grep -qE "fatal error: '?$upward'?:? (No such file|file not found)" <<<"$out"; then
    echo "FAIL: $lib including $upward failed, but not for the header not being found:"
    echo "$out" | head -5; failures=$((failures + 1))
  fi
}

# The first folder above is the one the deliberate include reaches into.
ui="core/widgets core/theme core/navigation"
check app_kit "core core/json" "providers $ui models services controllers screens"
check app_kit_ui "core $ui" "providers models services controllers screens"
check app_models "core models" "services $ui providers controllers screens"
check app_services "core models services" "providers $ui controllers screens"
check app_controllers "core models services providers controllers" "screens $ui"
check app_screens "core $ui models services providers controllers screens" ""

[ "$failures" -eq 0 ] && echo "include roots: every layer sees its own and lower headers only"
exit $(( failures > 0 ))
