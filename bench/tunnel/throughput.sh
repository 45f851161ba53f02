#!/bin/sh
# TCP throughput through the embedded tunnel and through a wireguard-go client, in one run and
# one topology: client namespace -> router namespace -> relay namespace (wireguard-go), iperf3
# to the relay's tunnel address. Reports bits per second and the client's CPU time per byte of
# every run, and the medians of each client. Each run also shows the datagrams the relay's
# socket had to drop (its receive buffer was full): TCP's retransmissions follow from them.
# MODE=udp measures what the client itself can carry instead: iperf3 sends UDP as fast as it
# can, and the figure is the rate of tunnel datagrams that leave the client namespace (the relay
# drops what it cannot take; that is not counted against the client). MODE=download measures TCP
# the other way (iperf3 -R: the relay's side sends, the client receives).
# Usage (as root): bench/tunnel/throughput.sh BUILD_DIR [SECONDS] [ROUNDS]
# Each round runs embedded, wireguard-go, wireguard-go, embedded. HOLD_FLAGS passes options to
# the embedded client (tunnel_hold): "--single-io" for one socket call per datagram,
# "--io-batch=N" for up to N datagrams a call, "--no-udp-offload" without the system's UDP
# offloads, "--no-offload" without the adapter's offloads, "--workers=N". For two cores:
# taskset -c 0,1 bench/tunnel/throughput.sh ...
# RELAY_RCVBUF=BYTES (off by default) gives the relay's socket a larger receive buffer for the
# run, so that both clients can also be compared without the relay's drops (see topology.sh).
set -eu

BUILD=${1:?build directory}
SECONDS_RUN=${2:-10}
ROUNDS=${3:-1}
HOLD="$BUILD/bench/tunnel/tunnel_hold"
[ -x "$HOLD" ] || { echo "missing $HOLD" >&2; exit 1; }

. "$(dirname "$0")/topology.sh"

cpu_seconds() { awk -v t="$(getconf CLK_TCK)" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }

# measure NAME RUN PID: iperf3 through the tunnel while PID is the client side; the figures go
# to $WORK/runs, one line per run. The relay's CPU time and TCP's retransmissions are shown too:
# they tell a client that is short of CPU from a path that loses packets.
relay_drops() { inns $Y awk '/^Udp:/ { n++ } /^Udp:/ && n == 2 { print $6 }' /proc/net/snmp; }
wire_bytes() { inns $C cat /sys/class/net/c0/statistics/tx_bytes; }

measure() {
    inns $C ping -c 2 -W 2 10.64.0.1 >/dev/null
    before=$(cpu_seconds "$3"); relay_before=$(cpu_seconds "$RELAY_PID")
    drops_before=$(relay_drops); wire_before=$(wire_bytes)
    case ${MODE:-tcp} in
        udp) inns $C iperf3 -c 10.64.0.1 -u -b 0 -l 1368 -t "$SECONDS_RUN" -J > "$WORK/run.json" ;;
        download) inns $C iperf3 -c 10.64.0.1 -R -t "$SECONDS_RUN" -J > "$WORK/run.json" ;;
        *) inns $C iperf3 -c 10.64.0.1 -t "$SECONDS_RUN" -J > "$WORK/run.json" ;;
    esac
    after=$(cpu_seconds "$3"); relay_after=$(cpu_seconds "$RELAY_PID")
    drops_after=$(relay_drops); wire_after=$(wire_bytes)
    python3 - "$1" "$2" "$WORK/run.json" "${MODE:-tcp}" "$before" "$after" "$relay_before" "$relay_after" \
        "$drops_before" "$drops_after" "$wire_before" "$wire_after" >> "$WORK/runs" <<'PY'
import json, sys
name, run, path, mode = sys.argv[1:5]
before, after, relay_before, relay_after, drops_before, drops_after, wire_before, wire_after = map(float, sys.argv[5:13])
end = json.load(open(path))["end"]
if mode == "udp":
    # What left the client: tunnel datagrams on its link, over iperf3's sending time.
    sent_bytes = wire_after - wire_before
    bps = sent_bytes * 8 / end["sum"]["seconds"]
else:
    # A download counts what the client received.
    total = end["sum_received" if mode == "download" else "sum_sent"]
    sent_bytes, bps = total["bytes"], total["bits_per_second"]
print(name, run, bps, int(sent_bytes), after - before, int(drops_after - drops_before), relay_after - relay_before)
PY
    tail -n 1 "$WORK/runs" | awk '{ printf "run %s %s: %.1f Mbit/s, %.0f bytes, client CPU %.2f s, %.2f ns/byte, relay socket drops %d, relay CPU %.2f s\n", $2, $1, $3 / 1e6, $4, $5, $5 / $4 * 1e9, $6, $7 }'
}

# wireguard-go as the client, same keys, addresses and relay.
start_wireguard_go() {
    ip netns exec $C wireguard-go -f $CLIENT_IF >/dev/null 2>&1 & CLIENT_PID=$!; PIDS="$PIDS $CLIENT_PID"
    for _ in $(seq 50); do inns $C ip link show $CLIENT_IF >/dev/null 2>&1 && break; sleep 0.1; done
    inns $C wg set $CLIENT_IF private-key "$WORK/client.key" peer "$RELAY_PUB" endpoint 10.99.2.2:51820 \
        allowed-ips 0.0.0.0/0 persistent-keepalive 25
    inns $C ip addr add 10.64.1.2/32 dev $CLIENT_IF; inns $C ip link set $CLIENT_IF mtu 1420 up
    inns $C ip route add 10.64.0.1/32 dev $CLIENT_IF
}

run_one() {  # NAME RUN
    case $1 in
        embedded) start_embedded ;;
        wireguard-go) start_wireguard_go ;;
    esac
    measure "$1" "$2" "$CLIENT_PID"
    stop_client
}

# Whichever client goes first meets a different machine (caches, frequency, the relay's state),
# so the order alternates: embedded, wireguard-go, wireguard-go, embedded, once per round.
: > "$WORK/runs"
echo "mode ${MODE:-tcp}, load before: $(cut -d" " -f1-3 /proc/loadavg), CPUs allowed: $(nproc), embedded client options: ${HOLD_FLAGS:-none}, relay receive buffer: ${RELAY_RCVBUF_SET:-?} bytes"
run=0
for _ in $(seq "$ROUNDS"); do
    for name in embedded wireguard-go wireguard-go embedded; do
        run=$((run + 1)); run_one "$name" "$run"
    done
done

python3 - "$WORK/runs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, _, bps, sent, cpu = line.split()[:5]
    runs.setdefault(name, []).append((float(bps), float(cpu) / float(sent)))
median = {name: (statistics.median(r[0] for r in rs), statistics.median(r[1] for r in rs)) for name, rs in runs.items()}
for name, (bps, cpu) in median.items():
    print(f"median {name} ({len(runs[name])} runs): {bps / 1e6:.1f} Mbit/s, {cpu * 1e9:.2f} ns/byte")
ours, ref = median["embedded"], median["wireguard-go"]
print(f"embedded / wireguard-go (medians): throughput {ours[0] / ref[0]:.2f}, client CPU per byte {ours[1] / ref[1]:.2f}")
PY
sort -u "$WORK/hold.err" 2>/dev/null || true
echo "cores: $(nproc), load after: $(cut -d' ' -f1-3 /proc/loadavg)"
