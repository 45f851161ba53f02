#!/usr/bin/env bash
# Runs the long-text road test on a virtual display of its own.
exec xvfb-run -a -s "-screen 0 1280x800x24" \
  env OSTREL_RENDERER=software OSTREL_TEST_APP="${2:?program with the test hook}" "${1:?test program}"
