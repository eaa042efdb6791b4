#!/usr/bin/env bash
# Builds the Debian package from the release build and tests what it carries
# the way a user meets it, without installing it on this machine:
#   - dpkg-deb -c: the programs, the man page, both completions, the desktop
#     entry, the AppStream data and the icons are in it;
#   - dpkg-deb -x into a temporary root: that root's morvane-cli --version,
#     morvane --version without a display, man -l on its page, its desktop
#     entry and AppStream data validated, bash-completion's own loader finding
#     the completion under the root's share/ in a bash started with --norc, and
#     zsh's compinit finding its completion function.
#   scripts/check-deb.sh            (BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
id=example.morvane.Morvane

cmake --build "$build"
rm -f "$build"/morvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/morvane_*.deb)
echo "== $deb"

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in \
  ./usr/bin/morvane ./usr/bin/morvane-cli \
  ./usr/share/man/man1/morvane-cli.1.gz ./usr/share/man/man1/morvane.1.gz \
  ./usr/share/bash-completion/completions/morvane-cli \
  ./usr/share/zsh/vendor-completions/_morvane-cli \
  ./usr/share/applications/$id.desktop \
  ./usr/share/metainfo/$id.metainfo.xml \
  ./usr/share/icons/hicolor/32x32/apps/morvane.png \
  ./usr/share/icons/hicolor/scalable/apps/morvane.svg \
  ./usr/share/morvane/guide/user-guide.html ./usr/share/morvane/guide/docs/characteristics.png; do
  grep -qxF "$path" <<<"$contents" || fail "$path is not in the package"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
usr=$root/usr

version=$("$usr/bin/morvane-cli" --version) || fail "morvane-cli --version failed"
echo "morvane-cli --version: $version"
window=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$usr/bin/morvane" --version) ||
  fail "morvane --version failed without a display"
echo "morvane --version:     $window"

MANWIDTH=80 man -E UTF-8 -l "$usr/share/man/man1/morvane-cli.1.gz" 2>/dev/null | grep -q "^   morvane-cli profile$" ||
  fail "man -l shows no section for morvane-cli profile"
for page in morvane-cli morvane; do
  warnings=$(MANWIDTH=80 man --warnings=all -E UTF-8 -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
echo "man -l: $(MANWIDTH=80 man -E UTF-8 -l "$usr/share/man/man1/morvane-cli.1.gz" 2>/dev/null | wc -l) lines"

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate"

# bash-completion looks for a command's completion under each of
# $XDG_DATA_DIRS (/usr/share among them once installed).
offered=$(PATH="$usr/bin:$PATH" XDG_DATA_DIRS="$usr/share:/usr/share" bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion morvane-cli || exit 1
  COMP_WORDS=(morvane-cli point --units "")
  COMP_CWORD=3
  $(complete -p morvane-cli | sed -E "s/.*-F ([^ ]+).*/\1/")
  echo "${COMPREPLY[*]}"') || fail "bash-completion did not load the completion"
echo "bash: morvane-cli point --units <TAB>: $offered"
[ "$offered" = "legacy si us" ] || fail "bash completion offered [$offered]"

found=$(zsh -f -c "fpath=($usr/share/zsh/vendor-completions \$fpath); autoload -U compinit; compinit -u -d $root/zcompdump; print -r -- \$_comps[morvane-cli]")
echo "zsh: completion function for morvane-cli: $found"
[ "$found" = "_morvane-cli" ] || fail "zsh's compinit did not find _morvane-cli"

if [ $status -eq 0 ]; then echo "The package carries and runs everything checked."; fi
exit $status
