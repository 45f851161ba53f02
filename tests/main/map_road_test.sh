#!/usr/bin/env bash
# Runs the map road test on a virtual display of its own, wide enough for the world map.
exec xvfb-run -a -s "-screen 0 1400x900x24" \
  env OSTREL_RENDERER=software OSTREL_TEST_APP="${2:?program with the test hook}" "${1:?test program}"
