#!/usr/bin/env bash
# The layer check on a small tree: clean, it passes; each upward include fails it, named by file,
# line and include; includes down and sideways pass.
set -uo pipefail
CHECK=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

mkdir -p "$tree"/{core/widgets,models,services,providers,controllers,screens/{caja/widgets,ventas,comun,app}}
echo '#include <QString>'                  > "$tree/core/formato.h"
echo '#include "core/formato.h"'           > "$tree/core/widgets/campo.h"
echo '#include "core/formato.h"'           > "$tree/models/venta.h"
echo '#include "models/venta.h"'           > "$tree/services/ventas_repository.h"
echo '#include "services/ventas_repository.h"' > "$tree/controllers/caja_controller.h"
echo '#include "controllers/caja_controller.h"' > "$tree/providers/caja_providers.h"
printf '#include "providers/caja_providers.h"\n#include "core/widgets/campo.h"\n' > "$tree/screens/caja/caja_screen.cpp"
echo '#include "caja_controller.h"'        > "$tree/controllers/caja_controller.cpp"
# The screens: a feature uses its own folder, the shared screens and the page table; the page table
# and the shell put the features together.
echo '#include "providers/caja_providers.h"' > "$tree/screens/comun/permisos.h"
printf '#include "screens/caja/widgets/total.h"\n#include "screens/comun/permisos.h"\n#include "screens/pantallas.h"\n' \
  > "$tree/screens/caja/caja_screen.h"
echo '#include "screens/comun/permisos.h"'  > "$tree/screens/ventas/ventas_screen.h"
printf '#include "screens/caja/caja_screen.h"\n#include "screens/ventas/ventas_screen.h"\n' > "$tree/screens/pantallas.cpp"
printf '#include "screens/caja/caja_screen.h"\n#include "screens/ventas/ventas_screen.h"\n' > "$tree/screens/app/main_app.cpp"

expect_pass() {
  if ! out=$(bash "$CHECK" "$tree" 2>&1); then
    echo "FAIL: $1: the check failed on a clean tree:"; echo "$out"; failures=$((failures + 1))
  fi
}
# expect_fail <file> <line> <include>: the include is added to the file, the check must fail naming
# it; the line is taken back afterwards.
expect_fail() {
  local file=$1 inc=$2
  cp "$tree/$file" "$tree/$file.orig" 2>/dev/null || : > "$tree/$file.orig"
  printf '#include <QObject>\n#include "%s"\n' "$inc" >> "$tree/$file"
  local line; line=$(grep -n "\"$inc\"" "$tree/$file" | tail -1 | cut -d: -f1)
  if out=$(bash "$CHECK" "$tree" 2>&1); then
    echo "FAIL: $file including $inc passed the check"; failures=$((failures + 1))
  elif ! grep -q "app/$file:$line: includes \"$inc\"" <<<"$out"; then
    echo "FAIL: $file including $inc: the message does not name file, line and include:"; echo "$out"
    failures=$((failures + 1))
  fi
  mv "$tree/$file.orig" "$tree/$file"
  [ -s "$tree/$file" ] || rm -f "$tree/$file"
}

expect_pass "clean tree"
expect_fail core/formato.h models/venta.h
expect_fail core/widgets/campo.h providers/caja_providers.h
expect_fail core/widgets/campo.h ../../screens/caja/caja_screen.h
expect_fail core/widgets/nuevo.cpp controllers/caja_controller.h
expect_fail services/ventas_repository.h screens/caja/caja_screen.h
expect_fail controllers/caja_controller.cpp ../screens/caja/caja_screen.h
expect_fail models/venta.h services/ventas_repository.h
expect_fail models/venta.h providers/caja_providers.h
expect_fail core/formato.h core/widgets/campo.h
expect_fail services/ventas_repository.h core/widgets/campo.h
expect_fail providers/caja_providers.h ../core/widgets/campo.h
# One feature's screens including another's: by path from app/, relative, or from a widget folder;
# and the shared screens including a feature.
expect_fail screens/caja/caja_screen.cpp screens/ventas/ventas_screen.h
expect_fail screens/caja/caja_screen.h ../ventas/ventas_screen.h
expect_fail screens/caja/widgets/total.cpp ../../ventas/ventas_screen.h
expect_fail screens/comun/permisos.h screens/caja/caja_screen.h
expect_fail screens/comun/permisos.cpp ../ventas/ventas_screen.h
expect_pass "after the upward includes were taken back"

# A listed exception lets its include through, and only that one; a listed include that is gone
# fails the check, so the list only shrinks.
printf '# waiting to move\napp/core/formato.h models/venta.h\n' > "$tree/exceptions.txt"
echo '#include "models/venta.h"' >> "$tree/core/formato.h"
if ! out=$(bash "$CHECK" "$tree" "$tree/exceptions.txt" 2>&1); then
  echo "FAIL: a listed exception failed the check:"; echo "$out"; failures=$((failures + 1))
fi
echo '#include "services/ventas_repository.h"' >> "$tree/core/formato.h"
if bash "$CHECK" "$tree" "$tree/exceptions.txt" >/dev/null 2>&1; then
  echo "FAIL: an exception let another include of the same file through"; failures=$((failures + 1))
fi
echo '#include <QString>' > "$tree/core/formato.h"
if out=$(bash "$CHECK" "$tree" "$tree/exceptions.txt" 2>&1) || ! grep -q 'no longer included' <<<"$out"; then
  echo "FAIL: a stale exception passed the check"; failures=$((failures + 1))
fi

# No exception lets one feature's screens include another's.
echo '#include "models/venta.h"' >> "$tree/core/formato.h"
printf 'app/core/formato.h models/venta.h\napp/screens/ventas/ventas_screen.h screens/caja/caja_screen.h\n' > "$tree/exceptions.txt"
echo '#include "screens/caja/caja_screen.h"' >> "$tree/screens/ventas/ventas_screen.h"
if out=$(bash "$CHECK" "$tree" "$tree/exceptions.txt" 2>&1) \
    || ! grep -q 'app/screens/ventas/ventas_screen.h:2: includes "screens/caja/caja_screen.h"' <<<"$out"; then
  echo "FAIL: a listed exception let a feature include another feature:"; echo "$out"; failures=$((failures + 1))
fi
echo '#include <QString>' > "$tree/core/formato.h"
echo '#include "screens/comun/permisos.h"' > "$tree/screens/ventas/ventas_screen.h"
# What the include roots cannot refuse: an include line (as written) added to a file fails the check,
# named by file, line and include; the line is taken back afterwards.
expect_fail_line() {
  local file=$1 text=$2 shown=$3
  cp "$tree/$file" "$tree/$file.orig"
  echo "$text" >> "$tree/$file"
  local line; line=$(wc -l < "$tree/$file")
  if out=$(bash "$CHECK" "$tree" 2>&1); then
    echo "FAIL: $file with $text passed the check"; failures=$((failures + 1))
  elif ! grep -qF "app/$file:$line: includes $shown (" <<<"$out"; then
    echo "FAIL: $file with $text: the message does not name file, line and include:"; echo "$out"
    failures=$((failures + 1))
  fi
  mv "$tree/$file.orig" "$tree/$file"
}
expect_fail_line core/formato.h '#include <models/venta.h>' '<models/venta.h>'
expect_fail_line screens/caja/caja_screen.cpp '#  include <core/widgets/campo.h>' '<core/widgets/campo.h>'
expect_fail_line core/formato.h '#include "widgets/campo.h"' '"widgets/campo.h"'
expect_fail_line screens/caja/caja_screen.cpp '#include "../../core/formato.h"' '"../../core/formato.h"'
expect_fail_line controllers/caja_controller.h '#include "providers/caja_providers.h"' '"providers/caja_providers.h"'
# Beside the file, from app/'s root and a controller's .cpp reading a provider all pass.
printf '#include "caja_controller.h"\n#include "providers/caja_providers.h"\n' > "$tree/controllers/caja_controller.cpp"
echo '#include "main.h"' > "$tree/main.cpp"
expect_pass "includes beside the file, from app/ and a controller's source reading a provider"

[ "$failures" -eq 0 ] && echo "layer check: all cases pass"
exit $(( failures > 0 ))
