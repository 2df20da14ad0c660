#!/usr/bin/env bash
# CI stage: the README followed word for word on fresh Debian systems. Each release is made
# with debootstrap (minbase) from the Debian mirror apt uses here; in it an ordinary user with
# sudo runs the README's install lines and its two commands, taken from the README's marked
# blocks, each in a login shell of theirs (su -, with the release's pam_umask): the program is
# built and started in tmux, left with ESC and its settings file checked; then the tests are
# built and run (on a release named in QUORVEL_FRESH_OTHER_UMASK a second time under the other umask). The releases run side by side; each failure
# names the release and the step.
#
#   bash .ci/fresh-debian.sh [release ...]     (default: bullseye bookworm trixie; as root)
#
# The base systems and the packages downloaded into them are kept in $QUORVEL_FRESH_CACHE
# (default /var/cache/quorvel-ci/fresh) for the next run on this machine; QUORVEL_FRESH_CACHE=
# (empty) starts from nothing and keeps nothing. Each release's log is left in build-fresh/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
readme="$repo/README.md"
user=newcomer
cache=${QUORVEL_FRESH_CACHE-/var/cache/quorvel-ci/fresh}
base_max_age_days=14
release_timeout=2400  # seconds for one release from nothing; a hung step fails, not CI
# Where the tests run a second time, under the other umask: none by default, since the logins
# already give both (0002 on Debian 13, 0022 before); QUORVEL_FRESH_OTHER_UMASK=bookworm asks.
other_umask_release=${QUORVEL_FRESH_OTHER_UMASK-}

# The lines of the indented code block after the README's comment <!-- fresh-system: NAME -->.
readme_block() {
    awk -v marker="<!-- fresh-system: $1 -->" '
        $0 == marker { found = 1; next }
        found && /^    / { sub(/^    /, ""); print; taken = 1; next }
        found && taken { exit }
        found && !/^[[:space:]]*$/ { exit }
    ' "$readme"
}

# The mirror apt is configured with here (deb822 .sources or one-line lists), else Debian's.
debian_mirror() {
    local uri
    uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
          awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }')
    [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
          awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }')
    echo "${uri:-http://deb.debian.org/debian}"
}

# The mirror that still serves the release: a release past its life moves to the archive.
mirror_for() {
    local m
    for m in "$(debian_mirror)" http://archive.debian.org/debian; do
        if wget -q -T 20 -t 2 -O /dev/null "${m%/}/dists/$1/InRelease"; then echo "${m%/}"; return; fi
    done
    return 1
}

# ---- inside one release's own mount and process namespace (started by the stage below) ----

root=""
release=""
log=""
step_name=""

step() {
    step_name=$1
    shift
    echo "== $release: $step_name" >>"$log"
    # In the background, so that errexit holds inside the step (an "if" would switch it off).
    "$@" >>"$log" 2>&1 &
    if ! wait $!; then
        echo "fresh-debian: $release: step failed: $step_name" >>"$log"
        exit 1
    fi
}

# A command as the user in a login shell of theirs (su -), as from a terminal: the release's
# own login environment, pam_umask's umask among it (0002 on Debian 13, 0022 before), then the
# clone. An optional second argument, a umask, stands in for the login's.
as_user() {
    local set_umask=""
    [ -z "${2-}" ] || set_umask="umask $2 && "
    chroot "$root" env -i TERM="${TERM_FOR_USER:-dumb}" su - "$user" -c \
        "export DEBIAN_FRONTEND=noninteractive && ${set_umask}cd ~/quorvel && $1"
}

make_base() {
    local mirror
    mirror=$(mirror_for "$release") || { echo "no mirror serves $release"; return 1; }
    echo "mirror: $mirror"
    debootstrap --variant=minbase --include=sudo "$release" "$root" "$mirror"
}

get_base() {
    local tarball="$cache/$release-base.tar"
    if [ -n "$cache" ] && [ -f "$tarball" ] &&
       [ -n "$(find "$tarball" -mtime -"$base_max_age_days")" ]; then
        echo "base system from the cache: $tarball"
        tar -C "$root" -xpf "$tarball"
        return
    fi
    make_base
    if [ -n "$cache" ]; then
        # Whole or not at all, also when another run on the machine writes it at the same time.
        local part
        part=$(mktemp "$tarball.XXXXXX")
        tar -C "$root" -cf "$part" . && mv "$part" "$tarball"
    fi
}

# What a freshly installed system has besides the base: current package lists, an ordinary
# user in the sudo group, and the answer "yes" to apt's question (no one is there to type it).
prepare_system() {
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    echo 'APT::Get::Assume-Yes "true";' >"$root/etc/apt/apt.conf.d/90answer-yes"
    printf 'Defaults env_keep += "DEBIAN_FRONTEND"\n%s ALL=(ALL) NOPASSWD: ALL\n' "$user" \
        >"$root/etc/sudoers.d/$user"
    chmod 0440 "$root/etc/sudoers.d/$user"
    if [ -n "$cache" ] && [ -d "$cache/$release-debs" ]; then
        find "$cache/$release-debs" -name '*.deb' -exec cp -l {} "$root/var/cache/apt/archives/" \;
    fi
    chroot "$root" apt-get update -qq
    chroot "$root" useradd --create-home --shell /bin/bash --groups sudo "$user"
}

# The checkout as the user's own clone in the home directory: the files git tracks, as they
# are in the working tree.
copy_checkout() {
    local dest="$root/home/$user/quorvel"
    mkdir "$dest"
    (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -C "$dest" -xf -
    chroot "$root" chown -R "$user:$user" "/home/$user/quorvel"
}

run_readme_line() {
    echo "\$ $1"
    as_user "$1" </dev/null
}

# The README's build-and-start command in an 80x25 tmux pane; once the start screen shows, ESC.
build_and_start_in_tmux() {
    local command=$1 socket pane waited=0
    socket="$(basename "$(dirname "$root")")-$release"  # the run's own work directory's name
    local tmuxc=(tmux -L "$socket" -f /dev/null)
    echo "\$ $command"
    "${tmuxc[@]}" new-session -d -x 80 -y 25 \
        "$(printf '%q ' env TERM_FOR_USER=screen bash "$here/fresh-debian.sh" --as-user "$root" \
            "$command" "$root.status")"
    "${tmuxc[@]}" set-option -g remain-on-exit on >/dev/null
    pane=$("${tmuxc[@]}" list-panes -F '#{pane_id}')
    until "${tmuxc[@]}" capture-pane -p -t "$pane" | grep -q 'Programm verlassen'; do
        if [ -s "$root.status" ]; then
            "${tmuxc[@]}" capture-pane -p -S -200 -t "$pane"
            echo "the command ended before the start screen showed"
            "${tmuxc[@]}" kill-server
            return 1
        fi
        sleep 2
        waited=$((waited + 2))
    done
    "${tmuxc[@]}" capture-pane -p -t "$pane"
    "${tmuxc[@]}" send-keys -t "$pane" Escape
    # The command's own status, written by the pane's shell when it ends.
    local status=""
    for _ in $(seq 100); do
        [ -s "$root.status" ] && status=$(cat "$root.status") && break
        sleep 0.2
    done
    "${tmuxc[@]}" kill-server
    echo "start screen after ${waited} s of building; after ESC the command's status: ${status:-none}"
    [ "$status" = 0 ]
}

# Beside the program started from the checkout, the user's, of its fixed size.
check_settings_file() {
    local file="/home/$user/quorvel/build/quorvel.rem"
    chroot "$root" ls -l "$file"
    [ "$(chroot "$root" stat -c %s:%U "$file")" = "146:$user" ]
}

run_tests() {
    echo "login umask: $(as_user umask </dev/null)"
    run_readme_line "$1" 2>&1 | tee "$root/tmp/test-output"
    grep -E '^[0-9]+% tests passed' "$root/tmp/test-output"
}

# The test command once more under the other of the two usual umasks (0002 where the login
# gives 0022, and the reverse): the tests make their directories under it.
run_tests_under_other_umask() {
    local login other
    login=$(as_user umask </dev/null)
    other=0002
    [ "$login" = 0002 ] && other=0022
    echo "\$ umask $other; $1"
    as_user "$1" "$other" </dev/null 2>&1 | tee "$root/tmp/test-output-other"
    grep -E '^[0-9]+% tests passed' "$root/tmp/test-output-other"
}

keep_downloads() {
    [ -n "$cache" ] || return 0
    mkdir -p "$cache/$release-debs"
    find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' \
        -exec cp -l -n {} "$cache/$release-debs/" \;
}

inside() {
    release=$1 root=$2 log=$3
    local program_install program_command test_install test_command
    program_install=$(readme_block program-packages)
    program_command=$(readme_block program-command)
    test_install=$(readme_block test-packages)
    test_command=$(readme_block test-command)
    for v in program_install program_command test_install test_command; do
        [ -n "${!v}" ] || { echo "fresh-debian: the README has no block for $v" >>"$log"; exit 1; }
    done
    step "make the base system" get_base
    step "prepare the system and its user" prepare_system
    step "copy the checkout" copy_checkout
    step "install the program's packages (README)" run_readme_line "$program_install"
    step "the compiler and CMake installed" as_user \
        'g++ --version | head -n 1 >/tmp/versions; cmake --version | head -n 1 >>/tmp/versions'
    step "build and start the program, ESC (README)" build_and_start_in_tmux "$program_command"
    step "check the settings file" check_settings_file
    step "install the tests' packages (README)" run_readme_line "$test_install"
    step "build and run the tests (README)" run_tests "$test_command"
    if [ "$release" = "$other_umask_release" ]; then
        step "the tests again under the other umask" run_tests_under_other_umask "$test_command"
    fi
    step "keep the downloaded packages" keep_downloads
    echo "fresh-debian: $release ($(paste -sd, "$root/tmp/versions")):" \
        "$(grep -E '^[0-9]+% tests passed' "$root/tmp/test-output")," \
        "$(grep -c '(Skipped)' "$root/tmp/test-output") of them skipped (root only), $SECONDS s" >>"$log"
}

case "${1-}" in
--inside) shift; inside "$@"; exit ;;
--as-user) root=$2; set +e; as_user "$3"; echo "$?" >"$4"; exit ;;
esac

# ---- the stage ----

[ "$(id -u)" = 0 ] || { echo "fresh-debian: needs root (debootstrap, chroot)" >&2; exit 1; }
releases=("$@")
[ "${#releases[@]}" -gt 0 ] || releases=(bullseye bookworm trixie)
[ -z "$cache" ] || mkdir -p "$cache"
work=$(mktemp -d /var/tmp/quorvel-fresh.XXXXXX)
cleanup() {
    # The mounts lived in each release's own namespace, so nothing is mounted under $work now;
    # make sure before removing it.
    if findmnt -rno TARGET | grep -q "^$work/"; then
        echo "fresh-debian: something is still mounted under $work; left in place" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

start=$(date +%s)
declare -A pid
for r in "${releases[@]}"; do
    mkdir "$work/$r"
    timeout "$release_timeout" unshare --mount --pid --fork --kill-child --propagation private \
        bash "$here/fresh-debian.sh" --inside "$r" "$work/$r" "$work/$r.log" &
    pid[$r]=$!
done
failed=0
logs="$repo/build-fresh"
mkdir -p "$logs"
for r in "${releases[@]}"; do
    wait "${pid[$r]}" && ok=1 || ok=0
    cp "$work/$r.log" "$logs/$r.log"
    if [ "$ok" = 1 ]; then
        tail -n 1 "$work/$r.log"
    else
        failed=1
        echo "---- fresh-debian: $r failed; the last lines of its log, build-fresh/$r.log:"
        tail -n 60 "$work/$r.log"
        grep -q "step failed" "$work/$r.log" ||
            echo "fresh-debian: $r: ended (time limit ${release_timeout} s?) in: $(grep '^== ' "$work/$r.log" | tail -n 1)"
    fi
done
echo "fresh-debian: ${releases[*]}: $(($(date +%s) - start)) s"
exit "$failed"
