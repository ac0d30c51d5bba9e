#!/usr/bin/env bash
# The include-direction check on a small tree with known wrong includes: it must fail and name
# exactly the lines in expected.txt (file:line and the rule), no more and no fewer.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
fixture="$here/data/include_layers"
out=$("$here/../scripts/check_includes" "$fixture")
status=$?
if [[ $status -eq 0 ]]; then
  echo "check_includes passed on a tree with wrong includes"
  exit 1
fi
if ! diff -u "$fixture/expected.txt" <(printf '%s\n' "$out"); then
  echo "check_includes named other lines than expected"
  exit 1
fi
