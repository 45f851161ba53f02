#!/bin/sh
# TCP throughput through the embedded tunnel and through a wireguard-go client, in one run and
# one topology: client namespace -> router namespace -> relay namespace (wireguard-go), iperf3
# to the relay's tunnel address. Reports bits per second and the client's CPU time per byte.
# Usage (as root): bench/tunnel/throughput.sh BUILD_DIR [SECONDS]
set -eu

BUILD=${1:?build directory}
SECONDS_RUN=${2:-10}
HOLD="$BUILD/bench/tunnel/tunnel_hold"
[ -x "$HOLD" ] || { echo "missing $HOLD" >&2; exit 1; }

ID=$$
C=ostrel-bc-$ID R=ostrel-br-$ID Y=ostrel-by-$ID
RELAY_IF=osbr$ID CLIENT_IF=osbc$ID
umask 077
WORK=$(mktemp -d)
PIDS=""

cleanup() {
    for p in $PIDS; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
    for ns in $C $R $Y; do ip netns del "$ns" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# Processes that run on are started with "ip netns exec" directly, so that $! is their own id.
inns() { ns=$1; shift; ip netns exec "$ns" "$@"; }

ip netns add $C; ip netns add $R; ip netns add $Y
# Every change below happens inside the three namespaces made here.
[ "$(inns $C readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] || { echo "root namespace" >&2; exit 1; }
inns $C ip link set lo up; inns $Y ip link set lo up
ip link add c0 netns $C type veth peer name r0 netns $R
ip link add r1 netns $R type veth peer name y0 netns $Y
inns $C ip addr add 10.99.1.2/24 dev c0; inns $C ip link set c0 up; inns $C ip route add default via 10.99.1.1
inns $R ip addr add 10.99.1.1/24 dev r0; inns $R ip addr add 10.99.2.1/24 dev r1
inns $R ip link set r0 up; inns $R ip link set r1 up; inns $R sysctl -q -w net.ipv4.ip_forward=1
inns $Y ip addr add 10.99.2.2/24 dev y0; inns $Y ip link set y0 up; inns $Y ip route add default via 10.99.2.1

wg genkey > "$WORK/client.key"; wg genkey > "$WORK/relay.key"
CLIENT_PUB=$(wg pubkey < "$WORK/client.key"); RELAY_PUB=$(wg pubkey < "$WORK/relay.key")

ip netns exec $Y wireguard-go -f $RELAY_IF >/dev/null 2>&1 & PIDS="$PIDS $!"
for i in $(seq 50); do inns $Y ip link show $RELAY_IF >/dev/null 2>&1 && break; sleep 0.1; done
inns $Y wg set $RELAY_IF private-key "$WORK/relay.key" listen-port 51820 peer "$CLIENT_PUB" allowed-ips 10.64.1.2/32
inns $Y ip addr add 10.64.0.1/32 dev $RELAY_IF; inns $Y ip link set $RELAY_IF mtu 1420 up
inns $Y ip route add 10.64.1.2/32 dev $RELAY_IF
ip netns exec $Y iperf3 -s -B 10.64.0.1 >/dev/null 2>&1 & PIDS="$PIDS $!"
sleep 0.5

cpu_seconds() { awk -v t="$(getconf CLK_TCK)" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }

# measure NAME PID: iperf3 through the tunnel while PID is the client side.
measure() {
    inns $C ping -c 2 -W 2 10.64.0.1 >/dev/null
    before=$(cpu_seconds "$2")
    inns $C iperf3 -c 10.64.0.1 -t "$SECONDS_RUN" -J > "$WORK/$1.json"
    after=$(cpu_seconds "$2")
    python3 - "$1" "$WORK/$1.json" "$before" "$after" <<'PY'
import json, sys
name, path, before, after = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
end = json.load(open(path))["end"]
sent = end["sum_sent"]
cpu = after - before
print(f"{name}: {sent['bits_per_second'] / 1e6:.1f} Mbit/s, {sent['bytes']} bytes, "
      f"client CPU {cpu:.2f} s, {cpu / sent['bytes'] * 1e9:.2f} ns/byte")
open(path + ".res", "w").write(f"{sent['bits_per_second']} {cpu / sent['bytes']}")
PY
}

# 1. Our embedded tunnel in the client namespace.
ip netns exec $C "$HOLD" "$WORK/client.key" "$RELAY_PUB" 10.99.2.2:51820 10.64.1.2/32 10.64.0.1 > "$WORK/hold.out" &
HOLD_PID=$!; PIDS="$PIDS $HOLD_PID"
for i in $(seq 50); do grep -q up "$WORK/hold.out" 2>/dev/null && break; sleep 0.1; done
measure embedded $HOLD_PID
kill $HOLD_PID; wait $HOLD_PID || true

# 2. wireguard-go as the client, same keys, addresses and relay.
ip netns exec $C wireguard-go -f $CLIENT_IF >/dev/null 2>&1 & WGC=$!; PIDS="$PIDS $WGC"
for i in $(seq 50); do inns $C ip link show $CLIENT_IF >/dev/null 2>&1 && break; sleep 0.1; done
inns $C wg set $CLIENT_IF private-key "$WORK/client.key" peer "$RELAY_PUB" endpoint 10.99.2.2:51820 \
    allowed-ips 0.0.0.0/0 persistent-keepalive 25
inns $C ip addr add 10.64.1.2/32 dev $CLIENT_IF; inns $C ip link set $CLIENT_IF mtu 1420 up
inns $C ip route add 10.64.0.1/32 dev $CLIENT_IF
measure wireguard-go $WGC
python3 - "$WORK/embedded.json.res" "$WORK/wireguard-go.json.res" <<'PY'
import sys
ours, ref = ([float(x) for x in open(p).read().split()] for p in sys.argv[1:3])
print(f"embedded / wireguard-go: throughput {ours[0] / ref[0]:.2f}, client CPU per byte {ours[1] / ref[1]:.2f}")
PY
echo "cores: $(nproc)"
