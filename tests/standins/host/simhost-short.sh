#!/usr/bin/env bash
# simhost plays a short scenario with the installed plug-in over the real scenery files, twice: the
# report's figures, the screenshots and the log are checked, and the second run starts from the cache.
#
#   simhost-short.sh <source folder> <build folder> <simhost> <scenario>
set -euo pipefail
source=$1 build=$2 simhost=$3 scenario=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; cat "$work/report.txt"; exit 1; }

"$source/scripts/lay-out-simulator" "$build" "$work/X-Plane"
for run in cold warm; do
  "$simhost" "$work/X-Plane" "$scenario" "$work/out" > "$work/report.txt" || fail "simhost ended with an error ($run)"
  cat "$work/report.txt"
  grep -Eq '^frames run: [0-9]{3,}$' "$work/report.txt" || fail "frames run"
  grep -q '^airports indexed: 33 default, 2 custom' "$work/report.txt" || fail "airports indexed"
  grep -q 'plug-in -> UI (reply): {"result":true}' "$work/report.txt" || fail "the saved view is a user preset"
  grep -q '^screenshots: 2$' "$work/report.txt" || fail "screenshots"
  for png in scene.png main-window.png; do
    [ "$(head -c 8 "$work/out/$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
  done
  grep -q 'Output/preferences/Quorin/presets/A321/interior/Check view.json' "$work/report.txt" || fail "preset written"
  ! grep -Eq '^  \[[0-9.]+\] \[[^]]*:(error|critical)\]' "$work/report.txt" || fail "an error was logged ($run)"
done
grep -q 'warm start from the cache' "$work/report.txt" || fail "the second run starts from the cache"
echo "simhost: both runs complete"
