#!/usr/bin/env bash
# Takes the README's picture: norva-host on a fresh demo database under Xvfb, the screen saved as
# PNG once its window is drawn (on a loaded machine that takes a while).
# Usage: peers/host/tools/screenshot.sh BUILD_DIR OUTPUT.png [host options]
set -euo pipefail
bin=$(cd "$1" && pwd)/peers/host
out=$(realpath -m "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export NORVA_HOST="$bin/norva-host" NORVA_GRAB="$bin/norva-grab-screen" SHOT="$work/screen.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$NORVA_HOST" --modeless "$@" &
  host=$!
  status=0
  "$NORVA_GRAB" "$SHOT" 120 || status=$?
  kill $host 2>/dev/null || true
  exit $status
' screenshot "$@"
cp "$work/screen.png" "$out"
echo "screenshot: $out"
