# Installs the Debian packages that are missing, through sudo when not root. Sourced by play.sh and test.sh.

# What building and playing need.
BUILD_PACKAGES=(
  cmake g++ make pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
)

# What the tests need on top: test frameworks, an X server with software OpenGL, X tools.
TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev
  xvfb xauth xfonts-base libgl1 libglx-mesa0 libgl1-mesa-dri libx11-dev libxtst-dev imagemagick
  # The install tests: packing (dpkg-shlibdeps), unpacking and checking the package and its files.
  dpkg-dev lintian desktop-file-utils appstream mandoc
  # The loudness of the recorded games: ffmpeg's EBU R128 meter.
  ffmpeg
  # A real window manager for the App's window tests (focus and full screen as players get them).
  openbox
)

# The display tests' second run, on sdl12-compat: the SDL 2 that it is built on. The compat
# library itself is unpacked from its package into the build folder, not installed.
TEST_PACKAGES+=(libsdl2-2.0-0)

# What building and serving the browser build need: Emscripten (which brings Node), Python for
# serving the page.
WEB_PACKAGES=(
  emscripten python3
)

# What the browser build's tests need on top: Debian's Chromium. npm comes with some builds of
# nodejs and is its own package in others; test.sh asks for it only where it is missing.
WEB_TEST_PACKAGES=(
  "${WEB_PACKAGES[@]}" chromium
)

# What tools/release.sh needs on top of the build's and the browser build's packages, and what
# the release tests unpack and compare its downloads with.
RELEASE_PACKAGES=(
  git dpkg-dev zip unzip diffoscope-minimal
)

install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Unpacks Debian's sdl12-compat into $1 (dpkg -x, nothing is installed) for the compat tests'
# second run of the display tests, unless it is there already. Run before configuring: the
# build itself never downloads.
unpack_sdl12_compat() {
  local root="$1"
  local package=libsdl1.2-compat
  if [ -n "$(find "$root" -name libSDL-1.2.so.0 2>/dev/null)" ]; then
    return 0
  fi
  local download
  download="$(mktemp -d)"
  # A machine whose packages came preinstalled may have no package lists yet.
  if ! (cd "$download" && apt-get download -qq "$package"); then
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
      sudo="sudo"
    fi
    $sudo apt-get update -qq
    (cd "$download" && apt-get download -qq "$package")
  fi
  mkdir -p "$root"
  dpkg -x "$download"/"$package"_*.deb "$root"
  rm -rf "$download"
}
