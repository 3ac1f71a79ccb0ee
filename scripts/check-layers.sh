#!/usr/bin/env bash
# Checks that the sources include only downwards through the layers (docs/capas.md):
#   core (with widgets, theme, navigation)  may not include  models, services, providers,
#                                                            controllers, screens
#   models, services, providers, controllers  may not include  screens
#   models                                   may not include  services, providers, controllers
#   core without its widgets, and the domain  may not include  core/widgets, core/theme,
#                                                            core/navigation (the kit's Qt Widgets part)
#   screens/<feature>                        may not include  another feature's screens/<other>
#                                                            (only its own, screens/comun, pantallas.h)
# Prints every include that breaks a rule as "file:line: includes X (rule)" and exits 1.
# Usage: check-layers.sh [app folder [exceptions file]]
#   (the project's app/ and scripts/layer-exceptions.txt when none is given)
# The exceptions file lists includes still waiting to be moved, one "file include" a line; it only
# shrinks: a listed include that is gone fails the check too, so the line is taken out with the fix.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
  APP="$HERE/../app"
  EXCEPTIONS="$HERE/layer-exceptions.txt"
else
  APP=$1
  EXCEPTIONS=${2:-/dev/null}
fi
EXCEPTIONS=$(realpath "$EXCEPTIONS")
cd "$APP"
known=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$EXCEPTIONS" | awk '{print $1 " " $2}')
seen=""

status=0
# One pass of grep over the layers' files: "file:line:#include "x"".
while IFS=: read -r file line text; do
  top=${file%%/*}
  ui="core/widgets core/theme core/navigation"
  case "$file" in
    core/widgets/*|core/theme/*|core/navigation/*) banned="models services providers controllers screens" ;;
    core/*) banned="models services providers controllers screens $ui" ;;
    models/*) banned="services providers controllers screens $ui" ;;
    services/*|providers/*|controllers/*) banned="screens $ui" ;;
    *) continue ;;
  esac
  inc=${text#*\"}
  inc=${inc%%\"*}
  # Paths are written from app/ ("models/x.h") or relative to the file ("../models/x.h").
  case "$inc" in
    ../*) target=$(realpath -m --relative-to=. "${file%/*}/$inc") ;;
    *) target=$inc ;;
  esac
  for b in $banned; do
    if [[ "$target/" == "$b/"* ]]; then
      if grep -qxF "app/$file $inc" <<<"$known"; then
        seen+="app/$file $inc"$'\n'
        continue
      fi
      echo "app/$file:$line: includes \"$inc\" ($top may not include $b)"
      status=1
    fi
  done
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
           core models services providers controllers 2>/dev/null | sort -t: -k1,1 -k2,2n)

# Features meet only through the shared screens: a file of screens/<feature>/ includes only its own
# feature, screens/comun/ and the page table's header (screens/pantallas.h); screens/comun/ includes
# no feature. The page table (screens/pantallas.*) and the shell (screens/app/) put the features
# together and are not checked. No exception is taken for this rule.
while IFS=: read -r file line text; do
  rest=${file#screens/}
  own=${rest%%/*}
  [[ "$rest" == */* ]] || continue   # the page table, beside the features
  [ "$own" = app ] && continue
  inc=${text#*\"}
  inc=${inc%%\"*}
  case "$inc" in
    ../*|./*) target=$(realpath -m --relative-to=. "${file%/*}/$inc") ;;
    screens/*) target=$inc ;;
    *) continue ;;
  esac
  [[ "$target" == screens/* ]] || continue
  to=${target#screens/}
  to=${to%%/*}
  if [ "$target" = screens/pantallas.h ] || [ "$to" = "$own" ] || [ "$to" = comun ]; then
    continue
  fi
  echo "app/$file:$line: includes \"$inc\" (screens/$own may include only its own folder, screens/comun and screens/pantallas.h)"
  status=1
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
           screens 2>/dev/null | sort -t: -k1,1 -k2,2n)
# What the include roots cannot refuse (app/CMakeLists.txt gives each layer only its own and the
# lower layers' headers, so most upward includes above already fail to compile). The compiler looks
# beside the including file before the roots, and one library is one set of roots:
#  - app's headers are named from app/ ("models/x.h"), or as "x.h" beside the file: a path that
#    climbs ("../models/x.h") or starts from the file's folder ("widgets/x.h" in core/) passes by the
#    roots;
#  - app's headers are included with quotes: <models/x.h> is not what the lines above read;
#  - providers and controllers are one library: providers' headers hold the controllers, so a
#    controller's header includes no provider (its .cpp reads them).
while IFS=: read -r file line text; do
  file=${file#./}
  dir=${file%/*}
  [ "$dir" = "$file" ] && dir=.
  inc=${text#*include}
  inc=${inc#"${inc%%[<\"]*}"}
  open=${inc:0:1}
  inc=${inc:1}
  inc=${inc%%[>\"]*}
  why=""
  if [ "$open" = "<" ]; then
    case "$inc" in
      core/*|models/*|services/*|providers/*|controllers/*|screens/*) why="app's headers are included with quotes" ;;
    esac
  else
    case "$inc" in
      ../*|*/../*) why="a path that climbs from the file's folder: name it from app/" ;;
      ./*) why="a path from the file's folder: name it from app/" ;;
      */*) [ "$dir" != . ] && [ -e "$dir/$inc" ] && why="a path from the file's folder: name it from app/" ;;
    esac
    if [ -z "$why" ]; then
      case "$file:$inc" in
        controllers/*.h:providers/*) why="a controller's header may not include providers, whose headers hold the controllers" ;;
      esac
    fi
  fi
  if [ -n "$why" ]; then
    close=\"
    [ "$open" = "<" ] && close=">"
    echo "app/$file:$line: includes $open$inc$close ($why)"
    status=1
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*/' . 2>/dev/null)

while IFS= read -r entry; do
  [ -z "$entry" ] && continue
  if ! grep -qxF "$entry" <<<"$seen"; then
    echo "${EXCEPTIONS}: \"$entry\" is no longer included: take the line out"
    status=1
  fi
done <<<"$known"

if [ "$status" -ne 0 ]; then
  echo "Layer check failed: an include above goes up a layer (see docs/capas.md)." >&2
fi
exit "$status"
