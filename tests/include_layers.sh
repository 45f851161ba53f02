#!/usr/bin/env bash
# Every include points down: the application core (src/main) sits on top, so no folder below it
# includes one of its headers. Prints each include that points up and fails when there is one.
set -euo pipefail
src=${1:?source folder}
status=0
for layer in common platform service wireguard tunnel flags catalogue worldmap ui; do
  if grep -rnE '^#include "main/' "$src/$layer"; then status=1; fi
done
exit $status
