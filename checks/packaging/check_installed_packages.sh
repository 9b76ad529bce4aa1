#!/usr/bin/env bash
# Installs a build's three Debian packages as a user would (apt-get install ./...), then checks them
# where they landed: the installed kanvo, bound to the installed library and started on a virtual X
# server, lists the 502 lines after one press; outside projects build and run against the installed
# development files, one through pkg-config, one through find_package(Trelix), and so do README's
# examples, with the lines that name build/run/install left out as README says. On every way out it
# removes the packages and whatever apt brought in with them, leaving the machine as it found it.
set -euo pipefail

usage="usage: checks/packaging/check_installed_packages.sh BUILD_DIR   (a configured and built Linux tree)"
case "${1:-}" in
    -h | --help)
        echo "$usage"
        exit 0
        ;;
    "")
        echo "check_installed_packages: no build folder given; $usage" >&2
        exit 2
        ;;
    -*)
        echo "check_installed_packages: unknown option $1; $usage" >&2
        exit 2
        ;;
esac
build=$(realpath "$1")
cd "$(dirname "$0")/../.."

packages=(libtrelix1 libtrelix-dev kanvo trelix-check)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=900 "$@"
}

installed() {
    dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' | awk '$1 == "installed" { print $2 }' | sort
}

fail() {
    echo "check_installed_packages: $*" >&2
    exit 1
}

# Packages of these names already there could be neither told apart from the ones under test nor put back.
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    if [ -n "$status" ] && [ "$status" != not-installed ]; then
        fail "$package is already on this machine ($status); remove it with apt-get purge $package first"
    fi
done

scratch=$(mktemp -d)
installed >"$scratch/before"
xvfb_state=$scratch/xvfb.json

cleanup() {
    local status=$?
    trap - EXIT
    if [ -f "$xvfb_state" ]; then
        /usr/bin/python3 test-tools/xvfb.py stop "$xvfb_state" || status=1
    fi
    mapfile -t added < <(installed | comm -13 "$scratch/before" -)
    if [ "${#added[@]}" -gt 0 ]; then
        echo "check_installed_packages: removing ${added[*]}"
        apt_get purge -y "${added[@]}" || status=1
    fi
    if ! installed | cmp -s "$scratch/before" -; then
        echo "check_installed_packages: the installed packages differ from before:" >&2
        installed | diff "$scratch/before" - >&2 || true
        status=1
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The README's commands, from the top of the tree.
rm -f "$build"/packages/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
mapfile -t debs < <(find "$build/packages" -maxdepth 1 -name '*.deb' | sort)
[ "${#debs[@]}" -eq "${#packages[@]}" ] || fail "cpack made ${debs[*]}, expected one package each of ${packages[*]}"
packages_dir=$(realpath --relative-to=. "$build/packages")
apt_get install -y --no-install-recommends ./"$packages_dir"/*.deb

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=/usr/lib/$multiarch
bound=$(realpath -ms "$(ldd /usr/bin/kanvo | awk '$1 == "libtrelix.so.1" { print $3 }')")
[ "$bound" = "$libdir/libtrelix.so.1" ] || fail "/usr/bin/kanvo binds libtrelix.so.1 to '$bound', not $libdir/libtrelix.so.1"

echo "check_installed_packages: one press of the installed kanvo"
/usr/bin/python3 test-tools/xvfb.py start "$xvfb_state"
/usr/bin/python3 test-program/e2e/kanvo_e2e.py capture --display-file "$xvfb_state" --kanvo /usr/bin/kanvo \
    --design test-program/e2e/design.table --press test-program/e2e/press.txt

# Nothing but the system's own search paths may lead the consumers to the library.
unset PKG_CONFIG_PATH CMAKE_PREFIX_PATH LD_LIBRARY_PATH
consumers=conversion-library/tests/consumers

echo "check_installed_packages: a pkg-config consumer"
pc_dir=$(pkg-config --variable=pcfiledir trelix)
[ "$pc_dir" = "$libdir/pkgconfig" ] || fail "pkg-config finds trelix.pc in $pc_dir, not $libdir/pkgconfig"
# What Debian's own .pc files give for a library in the system's folders: the library's name alone.
read -r pc_flags < <(pkg-config --cflags --libs trelix)
[ "$pc_flags" = -ltrelix ] || fail "pkg-config --cflags --libs trelix gives '$pc_flags', not '-ltrelix'"
cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$consumers/consumer.c" -o "$scratch/pkg-config-consumer" "$pc_flags"
"$scratch/pkg-config-consumer"

echo "check_installed_packages: a find_package(Trelix) consumer"
cmake -S "$consumers/find-package" -B "$scratch/find-package" -G Ninja >/dev/null
found=$(sed -n 's/^Trelix_DIR:PATH=//p' "$scratch/find-package/CMakeCache.txt")
[ "$found" = "$libdir/cmake/Trelix" ] || fail "find_package finds Trelix in '$found', not $libdir/cmake/Trelix"
cmake --build "$scratch/find-package" >/dev/null
"$scratch/find-package/consumer"

echo "check_installed_packages: README's examples without the lines that name build/run/install"
/usr/bin/python3 checks/docs/doc_blocks.py run --build run="$build" --work "$scratch/doc-blocks" \
    --installed build/run/install

echo "check_installed_packages: PASS"
