#!/bin/sh
# Compiler or linker launcher for measuring a build (scripts/coste-build.py): runs the step and
# appends "user sys wall output" to cpu.log in the build folder.
out=?
prev=
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
exec /usr/bin/time -a -o "$PWD/cpu.log" -f "%U %S %e $out" "$@"
