#!/usr/bin/env bash
# Installs the Debian packages Morvane needs to build, test and run.
# Idempotent: does nothing when every package is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # core and command line
  libcli11-dev nlohmann-json3-dev
  # studies: bracketing solvers (Boost.Math, header-only)
  libboost-dev
  # fitting a melt's law to rheometer data: Levenberg-Marquardt (Eigen, header-only)
  libeigen3-dev
  # desktop program
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libgl-dev fonts-ipafont-gothic libfontconfig-dev
  # Qt Charts' CMake package needs the OpenGL module's CMake files
  libqt6opengl6-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev valgrind hyperfine python3 locales
  xvfb xauth xdotool imagemagick x11-utils libxcb1-dev
  # packaging checks: AppStream data (appstreamcli), the desktop entry
  # (desktop-file-validate), the man page (man, groff), the completions
  # (bash-completion's loader, zsh) and the icon drawn to scale (rsvg-convert)
  appstream desktop-file-utils man-db groff-base bash-completion zsh librsvg2-bin
  # the package built (cpack: dpkg-shlibdeps, file) and installed in a clean
  # Debian root (debootstrap), its completion tried in a terminal (tmux)
  dpkg-dev file debootstrap tmux
  # fuzzing, sanitizers and style checks
  clang libclang-rt-14-dev clang-format clang-tidy cppcheck
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale that writes a decimal comma, for the tests of the user's separator.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
