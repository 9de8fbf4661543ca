# Installs the Debian packages that are missing, through sudo when not root. Sourced by play.sh and test.sh.

# What building and playing need.
BUILD_PACKAGES=(
  cmake g++ make pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
  # The music: libvorbisfile decodes it in the game, libvorbisenc encodes it in artgen.
  libvorbis-dev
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

# What building and serving the browser build need: Emscripten (which brings Node), terser for
# minifying its script, and Python for serving the page.
WEB_PACKAGES=(
  emscripten python3 terser
)

# What the browser build's tests need on top: Debian's Chromium. npm comes with some builds of
# nodejs and is its own package in others; test.sh asks for it only where it is its own
# (npm_comes_with_nodejs).
WEB_TEST_PACKAGES=(
  "${WEB_PACKAGES[@]}" chromium
  # The same tests in the two other engines: Firefox (through WebDriver BiDi), with PulseAudio
  # for its audio server, and WebKitGTK's WebKitWebDriver, which brings its MiniBrowser. About
  # 120 MB more to download, half a minute more of apt on a fresh machine. xdotool types into
  # WebKit's window through the X server, whose keys repeat when held as a keyboard's do.
  firefox-esr pulseaudio webkit2gtk-driver xdotool
)

# What tools/release.sh needs on top of the build's and the browser build's packages, and what
# the release tests unpack and compare its downloads with.
RELEASE_PACKAGES=(
  git dpkg-dev zip unzip diffoscope-minimal
  # The arm64 build (packaging/aarch64-linux-gnu.cmake): Debian's cross compiler, and qemu-user
  # to run its tests and its game here (a fifth of the download of qemu-user-static, which
  # serves as well where it is installed).
  crossbuild-essential-arm64 qemu-user
)

# Whether npm is there, or comes with the nodejs that apt installs (NodeSource's builds say so
# with "Provides: npm"); where it does not, it is a package of its own (Debian's).
npm_comes_with_nodejs() {
  command -v npm >/dev/null ||
    apt-cache show --no-all-versions nodejs 2>/dev/null | grep -qE '^Provides:.*\bnpm\b'
}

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

# The arm64 sysroot: the game's libraries with all they need at run time, Mesa among them for
# the game under qemu-user; and, without what they depend on, the headers and link libraries
# that the build and the tests take from -dev packages.
ARM64_SYSROOT_RUNTIME_PACKAGES=(
  libc6 libstdc++6 libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2
  libgl1 libglx-mesa0 libgl1-mesa-dri
)
ARM64_SYSROOT_DEV_PACKAGES=(
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libgl-dev libglu1-mesa-dev libgtest-dev
  libvorbis-dev libogg-dev
)

# Unpacks Debian's arm64 packages into the sysroot $1 (dpkg -x, nothing is installed), unless
# it holds them already. apt works on package lists of its own in a scratch folder, so the
# machine's own lists and architectures stay as they are. The symbols and shlibs files of the
# packages go to $1/DEBIAN, where dpkg-shlibdeps looks for those of libraries that no installed
# package owns. Run before configuring: the build itself never downloads.
# The sysroot is unpacked beside $1 and takes its place only once it is whole, so a failure or
# a Ctrl+C part-way leaves the earlier sysroot, or none, and never half of one.
unpack_arm64_sysroot() {
  local root="$1"
  local wanted="${ARM64_SYSROOT_RUNTIME_PACKAGES[*]} / ${ARM64_SYSROOT_DEV_PACKAGES[*]}"
  if [ "$(cat "$root/DEBIAN/packages" 2>/dev/null)" = "$wanted" ]; then
    return 0
  fi
  # An older sysroot is replaced; a folder that is not one is left alone.
  if [ -n "$(ls -A "$root" 2>/dev/null)" ] && [ ! -e "$root/DEBIAN/packages" ]; then
    echo "unpack_arm64_sysroot: $root holds files and is not a sysroot; give a new folder." >&2
    return 1
  fi
  local scratch
  scratch="$(mktemp -d)"
  if ! _unpack_arm64_packages "$scratch" "$root.unpacking" "$wanted"; then
    rm -rf "$scratch" "$root.unpacking"
    return 1
  fi
  rm -rf "$scratch" "$root"
  mv "$root.unpacking" "$root"
}

# unpack_arm64_sysroot's work: downloads with apt's lists in the folder $1, unpacks into the
# new folder $2, and marks it as holding the packages $3 once they are all there.
_unpack_arm64_packages() {
  local scratch="$1" root="$2" wanted="$3"
  mkdir -p "$scratch/lists/partial" "$scratch/cache" "$scratch/debs" "$scratch/control"
  touch "$scratch/status"
  local apt=(-qq -o APT::Architecture=arm64 -o APT::Architectures=arm64
    -o Dir::State::Lists="$scratch/lists" -o Dir::State::status="$scratch/status"
    -o Dir::Cache="$scratch/cache" -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=1)
  apt-get "${apt[@]}" update || return 1
  # What installing the runtime packages on an empty arm64 system would bring. Without it the
  # sysroot would hold the -dev packages alone, and the link would fail later without saying
  # why; apt's own message says it.
  local resolved packages
  if ! resolved="$(apt-get "${apt[@]}" -s install --no-install-recommends \
    "${ARM64_SYSROOT_RUNTIME_PACKAGES[@]}")"; then
    echo "unpack_arm64_sysroot: apt cannot give the arm64 packages (above)." >&2
    return 1
  fi
  mapfile -t packages < <(awk '$1 == "Inst" { print $2 }' <<<"$resolved")
  (cd "$scratch/debs" && apt-get "${apt[@]}" download "${packages[@]}" \
    "${ARM64_SYSROOT_DEV_PACKAGES[@]}") || return 1
  rm -rf "$root"
  mkdir -p "$root/DEBIAN"
  local deb
  for deb in "$scratch"/debs/*.deb; do
    dpkg -x "$deb" "$root" || return 1
    rm -rf "$scratch/control"
    dpkg-deb -e "$deb" "$scratch/control" || return 1
    cat "$scratch"/control/symbols >>"$root/DEBIAN/symbols" 2>/dev/null || true
    cat "$scratch"/control/shlibs >>"$root/DEBIAN/shlibs" 2>/dev/null || true
  done
  echo "$wanted" >"$root/DEBIAN/packages"
}
