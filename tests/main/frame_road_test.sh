#!/usr/bin/env bash
# Runs the frame road test on a virtual display of its own, where the test starts a window
# manager (openbox) and, when there is one, a tray host (trayer). Skips (77) only when the window
# manager is not installed; scripts/install-deps installs both.
wm=$(command -v openbox) || { echo "frame_road_test: openbox is not installed (scripts/install-deps)"; exit 77; }
tray=$(command -v trayer || true)
exec xvfb-run -a -s "-screen 0 1280x800x24" \
  env OSTREL_RENDERER=software OSTREL_TEST_WM="$wm" OSTREL_TEST_TRAY="$tray" \
  OSTREL_TEST_APP="${2:?program with the test hook}" "${1:?test program}"
