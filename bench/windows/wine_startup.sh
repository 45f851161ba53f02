#!/usr/bin/env bash
# Times the start of the Windows executable under Wine on a virtual display, over several runs
# in one prefix (the first start of a fresh prefix is not counted: Wine sets itself up then):
# from the launch to the moment its window titled "OstrelVPN" is shown, and to the moment the
# sign-in screen's field is drawn in it (read from the screen every few tens of ms, so within
# that much). Each run ends the program with --quit. Prints each figure, then the minimum,
# median and maximum of both.
#   bench/windows/wine_startup.sh EXE [RUNS (default 7)]
set -uo pipefail
exe=${1:?usage: wine_startup.sh EXE [RUNS]}
runs=${2:-7}
if [ -z "${OSTREL_BENCH_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" env OSTREL_BENCH_DISPLAY=1 "$0" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-wine-startup.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
now_ms() { date +%s%3N; }
window_of() { xdotool search --onlyvisible --name '^OstrelVPN$' 2>/dev/null | head -n1; }
here=$(cd "$(dirname "$0")/../.." && pwd)
drawn() {
  "$here/tests/windows/grab-window" "$1" "$work/window.ppm" &&
    python3 "$here/tests/windows/window_pixels.py" field "$work/window.ppm" >/dev/null
}
summary() {
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -n))
  echo "min ${sorted[0]} ms, median ${sorted[$(( ${#sorted[@]} / 2 ))]} ms, max ${sorted[-1]} ms"
}

wineboot -i >/dev/null 2>&1 && wine winecfg /v win10 >/dev/null 2>&1 && wineserver -w

# One start that is not counted, then the timed ones.
shown_times=() drawn_times=()
for run in $(seq 0 "$runs"); do
  start=$(now_ms)
  wine "$exe" >/dev/null 2>&1 &
  pid=$!
  window=""
  until window=$(window_of) && [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "run $run: the program ended before its window showed" >&2; exit 1; }
    sleep 0.02
  done
  shown=$(( $(now_ms) - start ))
  until drawn "$window"; do
    kill -0 "$pid" 2>/dev/null || { echo "run $run: the program ended before it drew its window" >&2; exit 1; }
  done
  drawn=$(( $(now_ms) - start ))
  wine "$exe" --quit >/dev/null 2>&1
  wait "$pid"
  [ "$run" -eq 0 ] && continue
  echo "run $run: window shown after $shown ms, sign-in screen drawn after $drawn ms"
  shown_times+=("$shown") drawn_times+=("$drawn")
done
echo "window shown after: $(summary "${shown_times[@]}")"
echo "sign-in screen drawn after: $(summary "${drawn_times[@]}")"
echo "($runs runs; load $(cut -d' ' -f1-3 /proc/loadavg))"
