#!/usr/bin/env bash
# Runs the window road test in the client namespace of a fresh local world, on a virtual
# display of its own. Skips (77) when not root.
exec "$(dirname "$0")/../support/with-demo-env" winroad xvfb-run -a -s "-screen 0 1280x800x24" \
  env OSTREL_RENDERER=software OSTREL_TEST_APP="${2:?program with the test hook}" "${1:?test program}"
