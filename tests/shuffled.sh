#!/usr/bin/env bash
# Runs every test program whole, its cases in shuffled order, once per seed:
# ctest runs each case in a process of its own, which hides state that one
# case leaves behind for the next. A failure prints the program and seed
# that reproduce it (--gtest_shuffle --gtest_random_seed=SEED).
set -uo pipefail
tests="$1"; shift
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(1 $((RANDOM % 99999 + 1)))
cd "$tests" || exit 1
failed=0
for t in test_*; do
  [ -x "$t" ] || continue
  for seed in "${seeds[@]}"; do
    if ! ./"$t" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 > "shuffled-$t.log" 2>&1; then
      echo "shuffled: $t fails with seed $seed (run: $tests/$t --gtest_shuffle --gtest_random_seed=$seed)"
      grep -E "Failure|FAILED" "shuffled-$t.log" | head -20
      failed=1
    fi
  done
  rm -f "shuffled-$t.log"
done
[ $failed -eq 0 ] && echo "shuffled: every test program passes with seeds ${seeds[*]}"
exit $failed
