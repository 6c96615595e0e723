# Shared by scripts/run, scripts/test and bench/run: the Debian packages the
# project needs, installed when missing, and the CMake build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

BUILD_PACKAGES=(cmake g++ make pkg-config libglib2.0-dev-bin libgtk-3-dev libwebkit2gtk-4.1-dev
  libcurl4-openssl-dev libx11-dev libxi-dev libxtst-dev googletest libgtest-dev ca-certificates)
# What the launcher wants at run time beyond its libraries: video codecs for the
# service's film and TV pages and their sound's way to the desktop's sound
# server, a font with the Chinese texts of the window, and the sandbox its pages
# run in (bubblewrap and the engine's D-Bus proxy).
RUN_PACKAGES=(gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-pulseaudio
  fonts-noto-cjk nginx-light bubblewrap xdg-dbus-proxy)
# The window managers the desktop tests run the window under, the session bus
# the GNOME, Xfce and KDE ones read their settings over, and dbus-launch, with
# which a program started with no session bus starts one through X.
HEADLESS_PACKAGES=(xvfb openbox xdotool x11-utils xauth imagemagick xfwm4 metacity mutter fluxbox icewm
  kwin-x11 kwin-style-breeze dbus-daemon dbus-x11)
# The media tests: ffmpeg makes the clips, node's npm installs the web players
# (tests/web/players), PulseAudio with a null sink takes the sound; stress-ng
# keeps both cores busy where a test must hold on a loaded machine; iptables and
# netfilter's queue put the content server at a distance (bench/delay_queue).
# The tests also run the launcher in Wayland sessions (weston with and without
# Xwayland, GNOME's mutter on a session bus of its own) and with GNOME's font;
# the checker's test of a machine without a Chinese font leaves it DejaVu's alone.
# python3 runs the include check (scripts/check-includes) and the test of the
# benchmarks' table (bench/table.py); clang-format (14 on Debian 12) checks the
# sources' layout (scripts/check-format); lintian reads the install check's
# packages as Debian reads its own (hardening above all).
TEST_PACKAGES=(iproute2 iptables libnetfilter-queue-dev desktop-file-utils appstream dpkg-dev file ffmpeg openssl stress-ng nodejs pulseaudio
  pulseaudio-utils weston xwayland fonts-cantarell fonts-dejavu-core python3 clang-format lintian)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# scripts/package: Debian's build flags (dpkg-buildflags), CPack's dependency
# list (dpkg-shlibdeps, file) and the checks of the desktop entry and the
# AppStream metadata.
PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils appstream)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are not installed yet; nothing when all are there.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The web players the media tests serve, exactly as package-lock.json gives
# them, into tests/web/players/node_modules. Debian's nodejs comes without npm;
# a node from elsewhere may bring its own.
install_test_players() {
  command -v npm >/dev/null || ensure_packages npm
  (cd "$ROOT/tests/web/players" && npm ci --no-audit --no-fund --loglevel=error)
}

# configure_and_build BUILD_DIR [CMAKE ARGS...]
configure_and_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# A TCP port on loopback that nothing listens on, from START up.
free_port() {
  local port="${1:-8936}"
  while ss -Htln "sport = :$port" | grep -q .; do port=$((port + 1)); done
  echo "$port"
}

# Starts a 1024 x 768 virtual screen (Xvfb) on the first display number the X
# server finds free, and exports DISPLAY for it; leaves XVFB_PID for the caller
# to end it.
start_virtual_screen() {
  local number
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
  XVFB_PID=$!
  read -r number <&3
  exec 3<&-
  export DISPLAY=":$number"
}
