#!/usr/bin/env bash
# Proves the README's promise for a fresh Debian 12 machine: a new minimal
# root (debootstrap --variant=minbase), with a clone of the commit under test,
# in which a new user runs the README's commands as they stand. The machine
# running this carries packages that a fresh system lacks, so only such a root
# shows a missing install step.
#
# Each profile gets a copy of the bare root of its own (an overlay), so that
# what one profile installs never hides what another lacks:
#   user     scripts/run as a user without root or sudo: one line, exit 3,
#            nothing installed
#   library  scripts/bootstrap library, then the library preset configured,
#            built and tested
#   run      scripts/run as root without a display: the 502 lines; then the
#            README's blocks that the run profile serves
#   test     scripts/bootstrap test, then every configure preset configured
#            with Trelix built, scripts/test --quick (the blocks of the
#            default build among its tests) and the mingw-x64 build's blocks
# Everything runs in mount and PID namespaces of this script's own, so that
# no mount or process outlives it, and each profile's work in a network
# namespace of its own, so that its X displays and sockets never meet the
# machine's. Only apt's downloads (the lists and the packages a profile
# lists) reach the network, from the archive that the machine's own apt
# sources name; packages the machine has downloaded already are reused.
#   checks/fresh/check_fresh.sh [PROFILE...]
set -euo pipefail
cd "$(dirname "$0")/../.."

all_profiles=(user library run test)
# debootstrap takes the root's path as shell words, which a checkout's path
# with spaces would split: the roots and logs are in a short folder of this
# checkout's own, which build/fresh leads to.
work=/var/tmp/kanvo-fresh.$(printf '%s' "$PWD" | sha256sum | cut -c1-12)
host_archives=/var/cache/apt/archives
root_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

say() { echo "check_fresh: $*"; }
fail() {
    echo "check_fresh: $*" >&2
    exit 1
}

profiles=("$@")
[ "${1:-}" != --inside ] || profiles=("${@:2}")
[ ${#profiles[@]} -gt 0 ] || profiles=("${all_profiles[@]}")
for profile in "${profiles[@]}"; do
    printf '%s\n' "${all_profiles[@]}" | grep -qx -- "$profile" || fail "unknown profile '$profile' (${all_profiles[*]})"
done

if [ "${1:-}" != --inside ]; then
    [ "$(id -u)" -eq 0 ] || fail "must run as root, to make the root and its namespaces"
    command -v debootstrap >/dev/null || fail "debootstrap is missing: scripts/bootstrap test installs it"
    namespaces=(unshare --mount --pid --fork --mount-proc --propagation private)
    # As in a chroot whose root is no mount point, where the propagation cannot change.
    "${namespaces[@]}" true ||
        fail "the mount and PID namespaces could not be made (${namespaces[*]} exited with status $?)"
    exec "${namespaces[@]}" "$0" --inside "${profiles[@]}"
fi

# The archive of the machine's own apt sources that holds bookworm's main.
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(TARGET_OF)' |
    awk '$2 == "bookworm" && $3 == "main" && $4 == "deb" { print $1; exit }')
[ -n "$mirror" ] || fail "the machine's apt sources name no archive with bookworm main"

rm -rf "$work" build/fresh
mkdir -p "$work" build
ln -s "$work" build/fresh
say "making a minimal Debian 12 root from $mirror"
started=$SECONDS
if ! debootstrap --variant=minbase --cache-dir="$host_archives" bookworm "$work/base" "$mirror" \
    >"$work/debootstrap.log" 2>&1; then
    tail -n 5 "$work/debootstrap.log" >&2
    # Its downloads fail with these; anything else is the root's making.
    grep -Eq "^E: (Failed getting release|Couldn't download)" "$work/debootstrap.log" &&
        fail "debootstrap could not download from $mirror: is the archive reachable? (build/fresh/debootstrap.log)"
    fail "debootstrap could not make the root (build/fresh/debootstrap.log)"
fi
# The machine's own sources, so that the root reaches the archive as the
# machine does, the security and update suites among them.
rm -f "$work/base/etc/apt/sources.list"
cp -a /etc/apt/sources.list* "$work/base/etc/apt/"
cp /etc/resolv.conf "$work/base/etc/resolv.conf"
# The roots are thrown away after the run, so dpkg need not sync each file it
# writes, which would take most of an install's time.
echo force-unsafe-io >"$work/base/etc/dpkg/dpkg.cfg.d/unsafe-io"
chroot "$work/base" useradd --create-home --shell /bin/bash kanvo
# The clones lie where a user's might: deep in the home folder, on a path of
# over 100 bytes from the root that holds spaces and letters beyond ASCII.
checkout="Documents/Développement/Projets à essayer/Une bibliothèque partagée et son programme/kanvo src"
git clone --quiet --no-hardlinks "$PWD" "$work/base/root/$checkout"
git clone --quiet --no-hardlinks "$PWD" "$work/base/home/kanvo/$checkout"
chroot "$work/base" chown -R kanvo:kanvo /home/kanvo/Documents
say "the root holds $(chroot "$work/base" dpkg-query -W -f='.\n' | wc -l) packages ($((SECONDS - started))s)"

# A mount for a profile's root; a failure names it.
mounted() { mount "$@" || fail "could not mount ${*: -1} (mount $*)"; }

# Lays out PROFILE's copy of the bare root at $work/PROFILE/root, with its own
# /proc, /dev/pts, /dev/shm and /run, and apt's package cache in a folder of
# its own that starts with hard links to the machine's downloaded packages.
make_root() {
    local dir=$work/$1
    mkdir -p "$dir/upper" "$dir/overlay-work" "$dir/root" "$dir/archives/partial"
    mounted -t overlay overlay -o "lowerdir=$work/base,upperdir=$dir/upper,workdir=$dir/overlay-work" "$dir/root"
    mounted -t proc proc "$dir/root/proc"
    mounted -t sysfs -o ro sysfs "$dir/root/sys"
    mounted -t devpts -o newinstance,ptmxmode=0666 devpts "$dir/root/dev/pts"
    mounted -t tmpfs tmpfs "$dir/root/dev/shm"
    mounted -t tmpfs tmpfs "$dir/root/run"
    # Links need the build and the machine's cache on one file system; where
    # they are not, apt downloads what the profile needs.
    find "$host_archives" -maxdepth 1 -name '*.deb' -exec cp -l -t "$dir/archives" {} + 2>/dev/null || true
    mounted --bind "$dir/archives" "$dir/root/var/cache/apt/archives"
}

# Runs a command in PROFILE's root, as root or (with --user) as the root's
# plain user, from the clone, in the environment of a login there without a
# display, in a network namespace with nothing but its loopback device.
in_root() {
    local user=root
    if [ "$1" = --user ]; then
        user=kanvo
        shift
    fi
    local profile=$1 home=/root
    shift
    [ "$user" = root ] || home=/home/$user
    unshare --net sh -c 'ip link set lo up && exec "$@"' sh \
        chroot --userspec="$user:$user" "$work/$profile/root" \
        env -i HOME="$home" USER="$user" LOGNAME="$user" PATH="$root_path" TERM=dumb \
        sh -c 'cd "$HOME/$0" && exec "$@"' "$checkout" "$@" </dev/null
}

# apt's downloads for PROFILE, through the machine's network: the package
# lists and every package the profile installs, into its root's cache, where
# the install finds them without a network; the i386 lists and packages too
# for the test profile, though the root's dpkg does not know i386 until
# scripts/bootstrap adds it.
download() {
    local profile=$1 root=$work/$1/root
    local architectures=(-o APT::Architectures::=amd64)
    [ "$profile" != test ] || architectures+=(-o APT::Architectures::=i386)
    mapfile -t packages < <(chroot "$root" "/root/$checkout/scripts/bootstrap" --list "$profile")
    chroot "$root" apt-get "${architectures[@]}" update --error-on=any ||
        fail "$profile: apt-get update failed, with the sources that the machine's name (its errors above)"
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get "${architectures[@]}" install --download-only \
        -y --no-install-recommends "${packages[@]}" ||
        fail "$profile: apt-get install --download-only failed for the profile's packages (its errors above)"
    # What this run downloaded, kept for the next one.
    find "$work/$profile/archives" -maxdepth 1 -name '*.deb' -links 1 -exec cp -l -n -t "$host_archives" {} + \
        2>/dev/null || true
}

packages_of() {
    chroot "$work/$1/root" dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' | sort
}

# What PROFILE's root holds beyond the bare root: the packages it added, the
# i386 ones among them, and their installed size, as docs/packages.md gives
# them.
report_added() {
    local format='${Package}:${Architecture} ${Installed-Size}\n'
    awk 'NR == FNR { base[$1] = 1; next }
        !($1 in base) { n++; kib += $2; if ($1 ~ /:i386$/) i386++ }
        END { printf "%d packages added, %d of them i386, %d MiB installed\n", n, i386, kib / 1024 }' \
        <(chroot "$work/base" dpkg-query -W -f="$format") <(chroot "$work/$1/root" dpkg-query -W -f="$format") |
        sed 's/^/--- size: /'
}

# Each profile's steps; any failure fails the profile, with what it printed
# in build/fresh/PROFILE.log, where each step's time is recorded for the
# summary.
step() {
    local name=$1 started=$SECONDS
    shift
    echo "--- $name"
    "$@"
    echo "--- $name took $((SECONDS - started))s"
}

check_user() {
    local before out status=0
    before=$(packages_of user)
    out=$(in_root --user user scripts/run 2>&1) || status=$?
    printf '%s\n' "$out"
    [ "$status" -eq 3 ] || fail "user: scripts/run exited with status $status, not 3"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "user: scripts/run printed more than its one line"
    [ "$(packages_of user)" = "$before" ] || fail "user: scripts/run changed the root's packages"
}

check_library() {
    step download download library
    step bootstrap in_root library scripts/bootstrap library
    report_added library
    step "library preset" in_root library sh -ec \
        'cmake --preset library; cmake --build --preset library; ctest --preset library'
}

check_run() {
    step download download run
    step scripts/run in_root run scripts/run
    report_added run
    # The documents' harness keeps its copy of the tree as a git repository,
    # as a reader's clone is; git comes with the clone, not with the profile.
    step "git for the blocks" chroot "$work/run/root" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends git
    step "README's run blocks" in_root run checks/scripts/check_run.sh
}

check_test() {
    step download download test
    step bootstrap in_root test scripts/bootstrap test
    report_added test
    # A missing compiler, linker or cross tool shows when a preset configures
    # or builds its first target; default and mingw-x64, which the steps after
    # these build whole, show it there.
    local presets preset
    presets=$(in_root test cmake --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p')
    [ -n "$presets" ] || fail "test: cmake --list-presets named no preset"
    for preset in $presets; do
        case $preset in default | mingw-x64) continue ;; esac
        step "$preset: configure, build trelix" in_root test sh -ec \
            "cmake --preset $preset >/dev/null; cmake --build build/$preset --target trelix"
    done
    step "scripts/test --quick" in_root test scripts/test --quick
    step "README's mingw-x64 blocks" in_root test sh -ec \
        'cmake --preset mingw-x64 >/dev/null; cmake --build --preset mingw-x64; ctest --preset mingw-x64 -R readme_blocks'

}

for profile in "${profiles[@]}"; do
    make_root "$profile"
done

# The profiles run side by side, each with its log; the summary says which
# failed and how long each took.
declare -A pids
for profile in "${profiles[@]}"; do
    (
        started=$SECONDS
        # Not under ||, which would turn off set -e inside the steps.
        set +e
        (
            set -e
            "check_$profile"
        ) >"$work/$profile.log" 2>&1
        echo "$? $((SECONDS - started))" >"$work/$profile.result"
    ) &
    pids[$profile]=$!
done
failed=()
for profile in "${profiles[@]}"; do
    wait "${pids[$profile]}" || true
    read -r status seconds <"$work/$profile.result"
    if [ "$status" -eq 0 ]; then
        say "$profile passed in ${seconds}s"
        sed -n -e "s/^--- \(.*\) took /    \1: /p" -e "s/^--- size: /    /p" "$work/$profile.log"
    else
        tail -n 40 "$work/$profile.log" >&2
        say "$profile FAILED in ${seconds}s (exit $status); its output: build/fresh/$profile.log" >&2
        failed+=("$profile")
    fi
done
[ ${#failed[@]} -eq 0 ] || fail "failed in a fresh root: ${failed[*]} (the roots are kept in build/fresh)"
# The roots take gigabytes that the stages after this one may need; the logs
# stay.
for profile in "${profiles[@]}"; do
    umount --recursive --lazy "$work/$profile/root"
    rm -rf "${work:?}/$profile"
done
rm -rf "$work/base"
say "a fresh Debian 12 root passed: ${profiles[*]}"
