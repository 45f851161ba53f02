#!/bin/bash
# Our engine (interop_pump over a TUN device) against wireguard-go in two network namespaces made
# here: pings both ways, a 10 MB transfer, a handshake started by each side, and wg's figures.
# Nothing is changed outside the two namespaces; everything is removed again, also on failure.
set -u
umask 077
PUMP=$1
SKIP=77
for tool in ip wg wireguard-go ping python3 timeout; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit $SKIP; }
done
[ "$(id -u)" = 0 ] || { echo "SKIP: needs root"; exit $SKIP; }

ID=$$
NSA=ostrel-wga-$ID       # our side
NSB=ostrel-wgb-$ID       # wireguard-go's side
TUN=otun$ID
WGIF=owg$ID              # distinct: wireguard-go's control sockets share one folder
WORK=$(mktemp -d)
PUMP_PID=
WG_PID=
SERVER_PID=

cleanup() {
  for pid in $PUMP_PID $WG_PID $SERVER_PID; do kill "$pid" 2>/dev/null; done
  for pid in $PUMP_PID $WG_PID $SERVER_PID; do wait "$pid" 2>/dev/null; done
  ip netns del "$NSA" 2>/dev/null
  ip netns del "$NSB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
in_a() { ip netns exec "$NSA" "$@"; }
in_b() { ip netns exec "$NSB" "$@"; }
hex_of() { base64 -d | od -An -tx1 | tr -d ' \n'; }

# Waits (bounded) until the command succeeds.
wait_for() {
  for _ in $(seq 1 50); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

ip netns add "$NSA" || fail "cannot make a network namespace"
ip netns add "$NSB" || fail "cannot make a network namespace"
OUTER=$(readlink /proc/self/ns/net)
INIT=$(readlink /proc/1/ns/net 2>/dev/null || true)
for ns in "$NSA" "$NSB"; do
  inner=$(ip netns exec "$ns" readlink /proc/self/ns/net)
  [ -n "$inner" ] && [ "$inner" != "$OUTER" ] && [ "$inner" != "$INIT" ] || fail "$ns is not a namespace of its own"
done

ip -n "$NSA" link add veth-a type veth peer name veth-b netns "$NSB" || fail "veth"
ip -n "$NSA" addr add 192.168.241.1/24 dev veth-a
ip -n "$NSB" addr add 192.168.241.2/24 dev veth-b
for ns in "$NSA" "$NSB"; do
  ip -n "$ns" link set lo up
  ip -n "$ns" link set "veth-${ns:9:1}" up
done
# No IPv6 on our side: the kernel's own solicitations would start handshakes from our side.
in_a sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1

wg genkey > "$WORK/a.key"; wg pubkey < "$WORK/a.key" > "$WORK/a.pub"
wg genkey > "$WORK/b.key"; wg pubkey < "$WORK/b.key" > "$WORK/b.pub"
A_PRIV=$(hex_of < "$WORK/a.key")
B_PUB=$(hex_of < "$WORK/b.pub")

# Started directly (not through a shell function) so that $! is the program itself.
ip netns exec "$NSB" wireguard-go -f "$WGIF" > "$WORK/wg.log" 2>&1 &
WG_PID=$!
wait_for in_b wg show "$WGIF" || fail "wireguard-go did not start"
configure_peer() {
  in_b wg set "$WGIF" peer "$(cat "$WORK/a.pub")" allowed-ips 10.77.0.1/32 endpoint 192.168.241.1:51821
}
in_b wg set "$WGIF" private-key "$WORK/b.key" listen-port 51820 || fail "wg set"
configure_peer || fail "wg set peer"
in_b ip addr add 10.77.0.2/24 dev "$WGIF"
in_b ip link set "$WGIF" up

start_pump() {
  ip netns exec "$NSA" "$PUMP" "$TUN" 10.77.0.1/24 "$A_PRIV" "$B_PUB" 51821 192.168.241.2:51820 > "$WORK/pump.out" 2>&1 &
  PUMP_PID=$!
  wait_for grep -q ready "$WORK/pump.out" || fail "the pump did not start: $(cat "$WORK/pump.out")"
}
# Stops the pump; its last line holds the engine's figures.
stop_pump() {
  kill -TERM "$PUMP_PID"
  wait "$PUMP_PID" || { PUMP_PID=; fail "the pump ended badly: $(cat "$WORK/pump.out")"; }
  PUMP_PID=
  STATS=$(tail -n 1 "$WORK/pump.out")
  echo "our engine: $STATS"
}
handshake_time() { in_b wg show "$WGIF" latest-handshakes | awk '{print $2}'; }

echo "== handshake started by our engine, ping both ways"
start_pump
in_a ping -c 3 -i 0.2 -W 5 10.77.0.2 || fail "ping from our side"
in_b ping -c 3 -i 0.2 -W 5 10.77.0.1 || fail "ping from wireguard-go's side"
[ "$(handshake_time)" -gt 0 ] || fail "wg shows no handshake"

echo "== 10 MB through the tunnel"
head -c 10485760 /dev/urandom > "$WORK/data"
WANT=$(sha256sum < "$WORK/data" | cut -d' ' -f1)
ip netns exec "$NSB" timeout 60 python3 -c '
import hashlib, socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("10.77.0.2", 5201)); s.listen(1); s.settimeout(30)
c, _ = s.accept(); c.settimeout(30); h = hashlib.sha256(); n = 0
while True:
    b = c.recv(65536)
    if not b: break
    h.update(b); n += len(b)
print(n, h.hexdigest())' > "$WORK/server.out" &
SERVER_PID=$!
wait_for sh -c "ip netns exec $NSB ss -Hltn 'sport = :5201' | grep -q 5201" || fail "no listener"
in_a timeout 60 python3 -c '
import socket, sys
c = socket.create_connection(("10.77.0.2", 5201), timeout=30)
c.sendall(open(sys.argv[1], "rb").read()); c.shutdown(socket.SHUT_WR); c.recv(1)' "$WORK/data" \
  || fail "transfer"
wait "$SERVER_PID"; SERVER_PID=
read -r GOT_LEN GOT_SUM < "$WORK/server.out"
[ "$GOT_LEN" = 10485760 ] && [ "$GOT_SUM" = "$WANT" ] || fail "transfer arrived as $GOT_LEN bytes, $GOT_SUM"

echo "== wg show on wireguard-go's side"
in_b wg show "$WGIF"
read -r _ WG_RX WG_TX < <(in_b wg show "$WGIF" transfer)
[ "$WG_RX" -ge 10485760 ] || fail "wg received only $WG_RX bytes"
[ "$WG_TX" -gt 0 ] || fail "wg sent nothing"
stop_pump
OUR_TX=$(echo "$STATS" | sed -n 's/.*tx=\([0-9]*\).*/\1/p')
[ "${OUR_TX:-0}" -ge 10485760 ] || fail "our engine counted $OUR_TX bytes sent"

echo "== handshake started by wireguard-go"
in_b wg set "$WGIF" peer "$(cat "$WORK/a.pub")" remove
configure_peer
start_pump
[ "$(handshake_time)" = 0 ] || fail "wireguard-go still has a handshake"
in_b ping -c 3 -i 0.2 -W 5 10.77.0.1 || fail "ping from wireguard-go's side after its handshake"
[ "$(handshake_time)" -gt 0 ] || fail "wg shows no handshake"
stop_pump
echo "$STATS" | grep -q "handshake=yes" || fail "our engine saw no handshake"
echo "PASS"
