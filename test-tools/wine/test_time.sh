#!/usr/bin/env bash
# Runs COMMAND (a GoogleTest program under Wine, as its test runs it) with its
# output read through a pipe, as ctest reads a test's, and then with its output
# in a file, while a second run of it keeps the Wine session busy for longer,
# as the other tests of a suite do.
# Fails when the run through the pipe lasts more than a few seconds longer:
# then a process of the session that the program started, and that outlives
# it, holds its output open, and ctest counts the session's time as the test's.
# It must run alone (RUN_SERIAL), so that it is its program that starts
# whatever the session lacks.
#   test_time.sh COMMAND...
set -euo pipefail
slack_ms=2000

milliseconds() {
    echo $(($(date +%s%N) / 1000000))
}

# The second run starts once the first has begun the session; every
# repetition of the harness's test waits half a second.
started=$(milliseconds)
(sleep 0.3 && exec "$@" --gtest_repeat=12) >/dev/null 2>&1 &
busy=$!
"$@" 2>&1 | cat >/dev/null
pipe_ms=$(($(milliseconds) - started))

started=$(milliseconds)
"$@" >"${TMPDIR:-/tmp}/test_time.$$" 2>&1
file_ms=$(($(milliseconds) - started))
rm -f "${TMPDIR:-/tmp}/test_time.$$"
wait "$busy"

echo "test_time: through a pipe $pipe_ms ms, into a file $file_ms ms"
if [ "$pipe_ms" -gt $((file_ms + slack_ms)) ]; then
    echo "test_time: a process that the program started holds its output open" >&2
    exit 1
fi
