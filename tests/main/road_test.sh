#!/usr/bin/env bash
# Prepares the demo service and a wireguard-go relay in network namespaces of their own and
# runs the road test in the client namespace. Skips (77) when not root.
set -euo pipefail
test_bin=${1:?test program}
here=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "road test: needs root for network namespaces"; exit 77; }
state=$(mktemp -d /tmp/ostrel-road-XXXXXX)
prefix="ostroad$$-${state##*-}"
trap '"$here/scripts/demo-env" down "$prefix" "$state"; rm -rf "$state"' EXIT
root_netns=$(stat -L -c %i /proc/self/ns/net)
world=$("$here/scripts/demo-env" up "$prefix" "$state") || { echo "road test: the demo environment did not come up" >&2; exit 1; }
eval "$world"
mkdir -m 700 "$state/runtime"
ip netns exec "$CLIENT_NS" env OSTREL_API="$API" OSTREL_ACCOUNT="$ACCOUNT" OSTREL_TUNNEL=embedded \
  OSTREL_TEST_ROOT_NETNS="$root_netns" XDG_CONFIG_HOME="$state/config" XDG_RUNTIME_DIR="$state/runtime" \
  PROGRAMDATA="$state/programdata" \
  "$test_bin"
