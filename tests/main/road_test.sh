#!/usr/bin/env bash
# Runs the road test in the client namespace of a fresh local world. Skips (77) when not root.
exec "$(dirname "$0")/../support/with-demo-env" road "${1:?test program}"
