#!/bin/sh
# A long run through the embedded tunnel: iperf3 both ways at once (--bidir) for SECONDS, the
# client process's resident memory sampled every INTERVAL seconds with the machine's load. After
# the warm-up it reports the first, last, lowest and highest sample and whether the memory stayed
# flat: no sample more than 5% above the first one after the warm-up. Exits 1 when it did not.
# Usage (as root): bench/tunnel/soak.sh BUILD_DIR [SECONDS] [INTERVAL] [WARM_UP_SECONDS]
set -eu

BUILD=${1:?build directory}
SECONDS_RUN=${2:-600}
INTERVAL=${3:-5}
WARM_UP=${4:-60}
HOLD="$BUILD/bench/tunnel/tunnel_hold"
[ -x "$HOLD" ] || { echo "missing $HOLD" >&2; exit 1; }

. "$(dirname "$0")/topology.sh"

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

start_embedded
inns $C ping -c 2 -W 2 10.64.0.1 >/dev/null
echo "soak: ${SECONDS_RUN} s of iperf3 --bidir through the embedded tunnel, RSS of the client (pid $CLIENT_PID) every ${INTERVAL} s; cores $(nproc), load before $(load)"
inns $C iperf3 -c 10.64.0.1 --bidir -t "$SECONDS_RUN" -J > "$WORK/iperf.json" &
IPERF_PID=$!; PIDS="$PIDS $IPERF_PID"

: > "$WORK/samples"
started=$(date +%s)
while kill -0 "$IPERF_PID" 2>/dev/null; do
    sleep "$INTERVAL"
    kill -0 "$CLIENT_PID" 2>/dev/null || { echo "the tunnel's client process ended during the soak" >&2; exit 1; }
    line="$(($(date +%s) - started)) $(rss_kib "$CLIENT_PID") $(load)"
    echo "$line" >> "$WORK/samples"
    echo "$line" | awk '{ printf "t=%4d s  rss %7d KiB  load %s %s %s\n", $1, $2, $3, $4, $5 }'
done
wait "$IPERF_PID" || { echo "iperf3 failed" >&2; exit 1; }

python3 - "$WORK/samples" "$WORK/iperf.json" "$WARM_UP" <<'PY'
import json, sys
samples = [line.split() for line in open(sys.argv[1])]
warm_up = float(sys.argv[3])
rss = [int(s[1]) for s in samples if float(s[0]) >= warm_up]
end = json.load(open(sys.argv[2]))["end"]
for key, name in (("sum_sent", "client to relay"), ("sum_sent_bidir_reverse", "relay to client")):
    part = end[key]
    print(f"{name}: {part['bits_per_second'] / 1e6:.1f} Mbit/s, {part['bytes'] / 1e9:.2f} GB, retransmits {part.get('retransmits', 0)}")
if len(rss) < 2:
    sys.exit("too few samples after the warm-up")
first, last, low, high = rss[0], rss[-1], min(rss), max(rss)
growth = (high - first) / first * 100
flat = growth <= 5
print(f"RSS after {warm_up:.0f} s of warm-up ({len(rss)} samples): first {first} KiB, last {last} KiB, "
      f"lowest {low} KiB, highest {high} KiB ({growth:+.1f}% over the first): "
      + ("flat within 5%" if flat else "NOT flat within 5%"))
sys.exit(0 if flat else 1)
PY
echo "load after: $(load)"
