#!/usr/bin/env bash
# One constant style: UPPER_SNAKE. Prints each constant declared in the kCamel style (a kName
# followed by an initialiser or an array bound) and fails when there is one.
set -euo pipefail
root=${1:?source root}
cd "$root"
if grep -rnE '\bk[A-Z][A-Za-z0-9]*[[:space:]]*(=[^=]|\[|\{)' src tests bench fuzz tools \
     --include='*.cpp' --include='*.h' --include='*.c' --include='*.cc'; then
  echo "constants are named in UPPER_SNAKE"
  exit 1
fi
