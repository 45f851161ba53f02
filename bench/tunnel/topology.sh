# The network of the tunnel benchmarks, sourced by them (POSIX sh, as root): a client namespace,
# a router namespace and a relay namespace with wireguard-go and an iperf3 server on the relay's
# tunnel address 10.64.0.1. Names are unique to the run; everything goes again on exit.
#
# RELAY_RCVBUF=BYTES gives the relay's socket a receive buffer of that size, so that it drops
# nothing however the clients send: the system's default for new sockets is raised while the
# relay opens its socket and put back at once (it is one setting for the whole machine: a
# namespace cannot have its own); the exit trap puts it back too.
#
# Needs HOLD (the tunnel_hold program; HOLD_FLAGS, if set, are passed to it). Gives: C (the client
# namespace), WORK (a private folder), inns NS CMD..., start_embedded, stop_client, CLIENT_PID,
# RELAY_PID, CLIENT_IF, RELAY_PUB, and PIDS, the processes that cleanup ends.

ID=$$
C=ostrel-bc-$ID R=ostrel-br-$ID Y=ostrel-by-$ID
RELAY_IF=osbr$ID CLIENT_IF=osbc$ID
umask 077
WORK=$(mktemp -d)
PIDS=""
CLIENT_PID=""

RMEM_SAVED=""
restore_rmem() {
    [ -z "$RMEM_SAVED" ] || sysctl -q -w net.core.rmem_default="$RMEM_SAVED"
    RMEM_SAVED=""
}

cleanup() {
    restore_rmem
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

if [ -n "${RELAY_RCVBUF:-}" ]; then
    RMEM_SAVED=$(sysctl -n net.core.rmem_default)
    sysctl -q -w net.core.rmem_default="$RELAY_RCVBUF"
fi
ip netns exec $Y wireguard-go -f $RELAY_IF >/dev/null 2>&1 & RELAY_PID=$!; PIDS="$PIDS $RELAY_PID"
for _ in $(seq 50); do inns $Y ip link show $RELAY_IF >/dev/null 2>&1 && break; sleep 0.1; done
inns $Y wg set $RELAY_IF private-key "$WORK/relay.key" listen-port 51820 peer "$CLIENT_PUB" allowed-ips 10.64.1.2/32
inns $Y ip addr add 10.64.0.1/32 dev $RELAY_IF; inns $Y ip link set $RELAY_IF mtu 1420 up
inns $Y ip route add 10.64.1.2/32 dev $RELAY_IF
restore_rmem  # the relay's socket is open once its interface is up
RELAY_RCVBUF_SET=$(inns $Y ss -uamnH 'sport = :51820' | sed -n 's/.*skmem:([^)]*,rb\([0-9]*\),.*/\1/p' | head -n 1)
ip netns exec $Y iperf3 -s -B 10.64.0.1 >/dev/null 2>&1 & PIDS="$PIDS $!"
sleep 0.5

# Our embedded tunnel in the client namespace, until stop_client.
start_embedded() {
    : > "$WORK/hold.out"
    # shellcheck disable=SC2086 # HOLD_FLAGS is a list of options
    ip netns exec $C "$HOLD" "$WORK/client.key" "$RELAY_PUB" 10.99.2.2:51820 10.64.1.2/32 10.64.0.1 ${HOLD_FLAGS:-} \
        > "$WORK/hold.out" 2>> "$WORK/hold.err" &
    CLIENT_PID=$!; PIDS="$PIDS $CLIENT_PID"
    for _ in $(seq 50); do grep -q up "$WORK/hold.out" 2>/dev/null && break; sleep 0.1; done
    grep -q up "$WORK/hold.out" || { cat "$WORK/hold.err" >&2; echo "the embedded tunnel did not come up" >&2; exit 1; }
}

# Stops the client and waits until its interface is gone, so the next one starts clean.
stop_client() {
    kill "$CLIENT_PID"; wait "$CLIENT_PID" || true
    for _ in $(seq 50); do
        inns $C ip link show $CLIENT_IF >/dev/null 2>&1 || inns $C ip link show ostrel >/dev/null 2>&1 || break
        sleep 0.1
    done
}
