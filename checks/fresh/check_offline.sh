#!/usr/bin/env bash
# Without a network the fresh root cannot be made: check_fresh.sh must fail
# and say that the archive is out of reach, rather than pass on what the
# machine already has.
#   checks/fresh/check_offline.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

status=0
out=$(unshare --net checks/fresh/check_fresh.sh user 2>&1) || status=$?
if [ "$status" -ne 1 ] || ! grep -q 'is the archive reachable?' <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "check_offline: without a network check_fresh.sh exited with status $status and did not say the archive is out of reach" >&2
    exit 1
fi
echo "check_offline: without a network check_fresh.sh fails and says the archive is out of reach"
