#!/usr/bin/env bash
# Installs the Debian package in a clean Debian root and uses it there as a
# user would:
#   - debootstrap makes a minimal bookworm root (nothing of this machine's in it);
#   - apt-get installs the package into it from the archive, pulling its
#     dependencies (Qt among them) as the package's control file names them,
#     with man-db and bash-completion as a user's system has them;
#   - in the root: morvane-cli --version, morvane --version without a display,
#     a study and the materials list, man morvane-cli;
#   - a login bash in a terminal (tmux) in the root, where Tab is pressed after
#     "morvane-cli point --units " and after "--material PS": the completion is
#     found by bash-completion's own loader and offers what the program holds.
#   scripts/check-deb-install.sh [PACKAGE.deb]   (default: the one check-deb.sh built)
# Needs root (or sudo) for debootstrap, chroot and mount; the root is removed
# at the end, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
deb=${1:-$(ls "$build"/morvane_*.deb 2>/dev/null | head -n 1)}
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "check-deb-install: no package: run scripts/check-deb.sh first, or name the .deb" >&2
  exit 2
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
suite=bookworm
# The archive this machine installs from, so that the root sees the same one.
mirror=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)\/* *$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

root=$(mktemp -d /tmp/morvane-root.XXXXXX)
session=morvane-deb-$$
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  if mountpoint -q "$root/proc"; then $sudo umount -l "$root/proc" || true; fi
  # Only what this run made: the root under /tmp it created.
  case $root in /tmp/morvane-root.*) $sudo rm -rf --one-file-system "$root" ;; esac
}
trap cleanup EXIT

status=0
fail() {
  echo "FAIL: $*"
  status=1
}
in_root() { $sudo chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "== a clean $suite root from $mirror"
$sudo debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.log" 2>&1 ||
  {
    tail -n 20 "$root.log"
    rm -f "$root.log"
    echo "FAIL: debootstrap"
    exit 1
  }
rm -f "$root.log"
$sudo cp /etc/resolv.conf "$root/etc/resolv.conf"
$sudo mount -t proc proc "$root/proc"
$sudo cp "$deb" "$root/tmp/"
name=$(basename "$deb")

echo "== apt-get install ./$name man-db bash-completion"
# apt's download user cannot read a root made by root: apt downloads as root.
apt=(apt-get -o APT::Sandbox::User=root)
in_root "${apt[@]}" update -qq
if ! in_root env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "/tmp/$name" man-db bash-completion \
  >"$root/tmp/install.log" 2>&1; then
  tail -n 30 "$root/tmp/install.log"
  echo "FAIL: the package did not install in a clean root"
  exit 1
fi
echo "installed: $(in_root dpkg-query -W -f='${Package} ${Version} ${Status}' morvane)"

version=$(in_root morvane-cli --version) || fail "morvane-cli --version failed"
echo "morvane-cli --version: $version"
[[ $version == "morvane-cli "* ]] || fail "morvane-cli --version said [$version]"
window=$(in_root env QT_QPA_PLATFORM=xcb morvane --version) || fail "morvane --version failed without a display"
echo "morvane --version:     $window"

# A study of a shipped material runs: the library is found where the
# package put it.
in_root morvane-cli materials list --names | grep -qxF "PS Styron 678E" ||
  fail "the installed library has no PS Styron 678E"
point=$(in_root morvane-cli point --die capillary:radius=0.2,length=2 --material "PS Styron 678E" \
  --melt-temperature 230 --json) || fail "morvane-cli point failed: $point"
grep -q '"outcome": "complete"' <<<"$point" || fail "morvane-cli point found no operating point: $point"
echo "morvane-cli point --material \"PS Styron 678E\": $(grep -o '"output": [0-9.]*' <<<"$point" | head -n 1)"

manual=$(in_root env MANWIDTH=80 man morvane-cli 2>&1) || fail "man morvane-cli failed: $manual"
grep -q "^   morvane-cli profile$" <<<"$manual" || fail "man morvane-cli shows no section for morvane-cli profile"
echo "man morvane-cli: $(wc -l <<<"$manual") lines"

# A user's bash: a login shell (bash-completion is switched on by
# /etc/profile.d), in a terminal, Tab pressed twice for the list.
tmux new-session -d -s "$session" -x 160 -y 40 \
  "$sudo chroot $root env -i HOME=/root TERM=xterm PATH=/usr/bin:/bin LANG=C.UTF-8 bash --login -i"
screen() { tmux capture-pane -p -t "$session"; }
# wait_for [-E] TEXT: up to 20 s for the terminal to show TEXT (-E: a pattern).
wait_for() {
  local how=-F
  if [ "$1" = -E ]; then
    how=-E
    shift
  fi
  for _ in $(seq 200); do
    if screen | grep -q "$how" -- "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
# The root's /etc/profile sets its own prompt, "...# ".
wait_for -E '[#$]$' || fail "no prompt in the root's bash"
tmux send-keys -t "$session" 'morvane-cli point --units ' Tab Tab
if wait_for "legacy"; then
  offered=$(screen | grep -E '^legacy +si +us *$' || true)
  [ -n "$offered" ] || fail "Tab after --units showed [$(screen | tail -n 3 | tr '\n' '|')]"
  echo "bash: morvane-cli point --units <Tab><Tab>: $offered"
else
  fail "Tab after --units offered nothing: $(screen | tail -n 3 | tr '\n' '|')"
fi
tmux send-keys -t "$session" C-u 'morvane-cli point --material PS' Tab
if wait_for 'PS\ Styron\ 678E'; then
  echo "bash: morvane-cli point --material PS<Tab>: $(screen | grep -F -- '--material PS' | tail -n 1 | sed 's/^.*morvane-cli/morvane-cli/')"
else
  fail "Tab after --material PS gave [$(screen | grep -F -- '--material' | tail -n 1)]"
fi

if [ $status -eq 0 ]; then echo "The package installs in a clean Debian root, and runs and completes there."; fi
exit $status
