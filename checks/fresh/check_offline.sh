#!/usr/bin/env bash
# Without a network the fresh root cannot be made: check_fresh.sh must fail
# and say that the archive is out of reach, rather than pass on what the
# machine already has. Where it fails at another step first, that step is
# named, not the network.
#   checks/fresh/check_offline.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

unshare --net true ||
    { echo "check_offline: the network namespace could not be made (unshare --net exited with status $?)" >&2; exit 1; }
status=0
out=$(unshare --net checks/fresh/check_fresh.sh user 2>&1) || status=$?
if [ "$status" -eq 1 ] && grep -q 'is the archive reachable?' <<<"$out"; then
    echo "check_offline: without a network check_fresh.sh fails and says the archive is out of reach"
    exit 0
fi
printf '%s\n' "$out" >&2
said=$(grep '^check_fresh: ' <<<"$out" | tail -n 1)
if [ "$status" -ne 0 ] && [ -n "$said" ]; then
    echo "check_offline: check_fresh.sh failed (status $status) before the network mattered: ${said#check_fresh: }" >&2
else
    echo "check_offline: without a network check_fresh.sh exited with status $status and did not say the archive is out of reach" >&2
fi
exit 1
