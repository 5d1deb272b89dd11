# Shared by the commands in this folder. Sourced, not run.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${HALVO_JOBS:-$(nproc)}
python=/usr/bin/python3.11

die() {
  echo "${0##*/}: $*" >&2
  exit 1
}

# Every command answers -h and --help with the comment at its top.
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
  exit 0
fi

# refuse WHY: ends a command that was called wrongly, with the reason and the usage line, and the status 2.
refuse() {
  echo "${0##*/}: $*" >&2
  sed -n '2s/^# //p' "$0" >&2
  exit 2
}

# refuse_options ARGUMENT...: these commands take no option but --help, so a word that starts with "-" is a mistake.
refuse_options() {
  local argument
  for argument in "$@"; do
    [[ $argument != -* ]] || refuse "unknown option: $argument"
  done
}

# refuse_more_than COUNT ARGUMENT...
refuse_more_than() {
  local most=$1
  shift
  [ $# -le "$most" ] || refuse "too many arguments: $*"
}

is_debian_12() {
  [ -r /etc/os-release ] && (. /etc/os-release && [ "${ID:-} ${VERSION_ID:-}" = "debian 12" ])
}

is_installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

# export_test_environment PRESET: what every test process runs with.
export_test_environment() {
  # The GL driver's shader cache would write below the user's home, from threads of its own that can still be ending
  # when the leak checker stops the process at exit.
  export MESA_SHADER_CACHE_DISABLE=true
  # The address sanitizer unmaps a thread's signal stack as the thread ends, whoever mapped it; the crash library gives
  # every thread a stack of its own and hands it on to a later thread.
  if [ "$1" = asan ]; then
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}use_sigaltstack=0
  fi
  if [ "$1" = tsan ]; then
    export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tools/tsan.supp}
  fi
}

# Where a package of the kind NAME:unpack lies when it is unpacked rather than installed.
unpacked_packages=$root/build/packages

# unpack_package NAME: its files below $unpacked_packages/NAME, as they would lie below / once it is installed.
unpack_package() {
  local scratch
  scratch=$(mktemp -d)
  chmod 755 "$scratch"  # The download runs as apt's own user.
  (cd "$scratch" && apt-get -qq download "$1" >&2) && dpkg-deb -x "$scratch"/"$1"_*.deb "$unpacked_packages/$1.new"
  rm -rf "$scratch" "${unpacked_packages:?}/$1"
  mv "$unpacked_packages/$1.new" "$unpacked_packages/$1"
}

# would_upgrade NAME: whether installing the package would change a package that is installed already.
would_upgrade() {
  apt-get -s -qq install --no-install-recommends "$1" 2>/dev/null | grep -q '^Inst [^ ]* \['
}

# install_packages LIST...: installs what is missing of the lists in packages/. On other systems it only names them.
# A package listed as NAME:unpack is one whose installation may upgrade what the build stands on, such as the
# interpreter; then it is unpacked into $unpacked_packages instead.
install_packages() {
  local list package missing=() unpack=() as_root=()
  for list in "$@"; do
    for package in $(sed 's/#.*//' "$root/tools/packages/$list.txt"); do
      case $package in
        *:unpack)
          package=${package%:unpack}
          is_installed "$package" || [ -d "$unpacked_packages/$package" ] || unpack+=("$package")
          ;;
        *) is_installed "$package" || missing+=("$package") ;;
      esac
    done
  done
  [ $((${#missing[@]} + ${#unpack[@]})) -gt 0 ] || return 0

  if ! is_debian_12; then
    echo "This is not Debian 12. If the build fails, install your system's match of: ${missing[*]} ${unpack[*]}" >&2
    return 0
  fi
  [ "$(id -u)" = 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get -qq update >&2
  for package in "${unpack[@]}"; do
    if would_upgrade "$package"; then
      echo "Unpacking, since installing it would upgrade installed packages: $package" >&2
      mkdir -p "$unpacked_packages"
      unpack_package "$package"
    else
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}" >&2
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq install --no-install-recommends "${missing[@]}" >&2
}

# lock_build PRESET: holds the build folder until unlock_build or the command's end, so that two commands never use it
# at once: the linker of one would read what the other is writing, and CTest reads the lists of tests that a build
# writes anew. The second says so and waits. The lock is held by the command's own shell alone: what it starts runs
# through in_build, which leaves the lock behind, so that a process that outlives the command cannot keep it.
lock_build() {
  mkdir -p "$root/build/$1"
  exec {build_lock}>"$root/build/$1/.lock"
  if ! flock --nonblock "$build_lock"; then
    echo "${0##*/}: another command is using build/$1; waiting for it to end" >&2
    flock "$build_lock"
  fi
}

unlock_build() {
  exec {build_lock}>&-
}

# in_build COMMAND...: runs a command while the build folder is held, without handing it the lock.
in_build() {
  "$@" {build_lock}>&-
}

# configure PRESET [CMAKE OPTION...]: takes the build folder's lock, which the command holds until it ends or calls
# unlock_build.
configure() {
  lock_build "$1"
  in_build cmake -S "$root" --log-level=WARNING --preset "$@" >/dev/null
}

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  in_build cmake --build "$root/build/$preset" --parallel "$jobs" ${1:+--target "$@"} >&2
}

# libraries_with FOLDER: the names of the libraries that have a folder FOLDER (bench, fuzz), one a line.
libraries_with() {
  find "$root" \( -path "$root/build" -o -path "$root/tools" -o -name '.*' \) -prune -o -type d -name "$1" -print |
    sed 's|/[^/]*$||; s|.*/||' | sort -u
}
