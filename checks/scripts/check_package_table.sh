#!/usr/bin/env bash
# Checks that the table of packages in docs/packages.md (the first table under
# "The Debian packages the build needs") lists for each profile exactly what
# `scripts/bootstrap --list` prints: the run rows for run, the run and test rows
# for test. Each difference is named.
#   checks/scripts/check_package_table.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

# The packages of the section's first table's rows whose profile column is one of $@.
table() {
    awk -v profiles=" $* " '
        /^## / { inside = ($0 == "## The Debian packages the build needs") }
        inside && !/^\|/ && seen { inside = 0 }
        inside && /^\|/ {
            seen = 1
            split($0, cell, "|")
            profile = cell[2]
            gsub(/[ `]/, "", profile)
            if (index(profiles, " " profile " ") == 0) next
            n = split(cell[4], names, ",")
            for (i = 1; i <= n; i++) { gsub(/ /, "", names[i]); print names[i] }
        }' docs/packages.md | sort
}

status=0
for profile in run test; do
    if [ "$profile" = run ]; then rows=(run); else rows=(run test); fi
    listed=$(scripts/bootstrap --list "$profile" | sort)
    documented=$(table "${rows[@]}")
    only_listed=$(comm -23 <(echo "$listed") <(echo "$documented") | paste -sd' ')
    only_documented=$(comm -13 <(echo "$listed") <(echo "$documented") | paste -sd' ')
    if [ -z "$documented" ]; then
        echo "check_package_table: the table in docs/packages.md has no rows for $profile" >&2
        status=1
    fi
    if [ -n "$only_listed" ]; then
        echo "check_package_table: $profile installs, but the table in docs/packages.md lacks: $only_listed" >&2
        status=1
    fi
    if [ -n "$only_documented" ]; then
        echo "check_package_table: the table in docs/packages.md gives $profile, but it does not install: $only_documented" >&2
        status=1
    fi
done
if [ "$status" -eq 0 ]; then
    echo "check_package_table: the table in docs/packages.md matches scripts/bootstrap --list run and --list test"
fi
exit "$status"
