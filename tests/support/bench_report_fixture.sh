#!/usr/bin/env bash
# The goals' verdicts on a fixture run (tests/data/bench_report): the run as written meets every goal
# and bench_report exits 0; each case below breaks one figure on purpose, and bench_report must then
# exit 1 and mark exactly that goal FAIL or missing.
#   bench_report_fixture.sh BENCH_REPORT
set -uo pipefail
report="$1"
here="$(cd "$(dirname "$0")/.." && pwd)"
data="$here/data/bench_report"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

out=$("$report" "$data/passing.json" "$data/fight_bench.callgrind.1")
status=$?
if [[ $status -ne 0 ]] || ! grep -q '^All goals met.$' <<<"$out" || grep -qE ' (FAIL|missing)$' <<<"$out"; then
  echo "the passing fixture did not pass (exit $status):"
  echo "$out"
  exit 1
fi

# benchmark|counter (or "time" for the median time in ns, "drop" to leave the case out)|value|goal
cases=(
  "BM_FightFrame|allocs/frame|1|heap allocations per steady-state fight frame"
  "BM_FightFrameWithoutDrawList|instr/op|60001|the same without the draw list"
  "BM_Raise_Hub/10|instr/op|126|hub raise to 10 / std::function floor, instructions"
  "BM_Raise_Sigc/10|instr/op|290|libsigc++ raise to 10 / hub, instructions"
  "BM_1000RoutinesResuming|time|25001|1,000 resuming routines / hand-written state machines"
  "BM_FightWindowFrame|drawCalls|81|draw calls per fight frame in the window"
  "BM_SimulateOneCore/real_time|game_s/cpu_s|499|simulator: game seconds per second of a core, one process"
  "BM_MixFloor/16|drop||mixing 16 resampled voices / plainly summing them, instructions"
)
for c in "${cases[@]}"; do
  IFS='|' read -r bench counter value goal <<<"$c"
  # The fixture holds one field per line: change the field inside the named case's block, or
  # rename the case so that its figures go missing.
  awk -v bench="$bench" -v counter="$counter" -v value="$value" '
    /"name": / { inside = index($0, "\"" bench "\"") > 0 }
    inside && counter == "drop" && /"(run_)?name": / { sub(/",?$/, "_dropped&") }
    inside && counter == "time" && /"real_time": / { sub(/: [^,]*/, ": " value) }
    inside && /"[^"]*": / && index($0, "\"" counter "\": ") > 0 { sub(/: [^,]*/, ": " value) }
    { print }' "$data/passing.json" >"$work/run.json"
  if cmp -s "$data/passing.json" "$work/run.json"; then
    echo "no case $bench with $counter in the fixture"
    failures=$((failures + 1))
    continue
  fi
  out=$("$report" "$work/run.json" "$data/fight_bench.callgrind.1")
  status=$?
  bad=$(grep -E ' (FAIL|missing)$' <<<"$out" | sed -E 's/^ +//; s/ {2,}.*$//')
  if [[ $status -ne 1 || "$bad" != "$goal" ]]; then
    echo "breaking $bench $counter=$value: exit $status, failed goals: [${bad}], expected [$goal]"
    failures=$((failures + 1))
  fi
done
# The callgrind part is read too: a fight frame counted at 150,001 instructions fails its goal.
printf 'desc: Trigger: Client Request: BM_FightFrame 100\ntotals: 15000100\n' >"$work/fight_bench.callgrind.1"
out=$("$report" "$data/passing.json" "$work/fight_bench.callgrind.1")
status=$?
bad=$(grep -E ' (FAIL|missing)$' <<<"$out" | sed -E 's/^ +//; s/ {2,}.*$//')
if [[ $status -ne 1 || "$bad" != "instructions per steady-state fight frame" ]]; then
  echo "a fight frame of 150,001 instructions: exit $status, failed goals [${bad}]"
  failures=$((failures + 1))
fi
exit $((failures > 0))
