#!/usr/bin/env bash
# Checks that the table of packages in docs/packages.md (the first table under
# "The Debian packages the build needs") lists for each profile exactly what
# `scripts/bootstrap --list` prints: the rows of "all" and of the profile for
# run and for library, every row for test. Each difference is named.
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
for profile in run library test; do
    if [ "$profile" = test ]; then rows=(all run library test); else rows=(all "$profile"); fi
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
    echo "check_package_table: the table in docs/packages.md matches scripts/bootstrap --list run, --list library and --list test"
fi
exit "$status"
