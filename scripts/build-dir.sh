# shellcheck shell=bash
# Sourced by the scripts, which run from the checkout's root.

# Deletes the build directory $1, which must lie inside the checkout's build/ folder once
# symbolic links are resolved; anything else (".", "..", "/", "build", "build/..", a link out
# of build/) is refused and nothing is deleted.
remove_build_dir() {
  local root base dir
  root=$(pwd -P)
  base=$(realpath -m -- build)
  base=${base%/}
  dir=
  [ -n "$1" ] && dir=$(realpath -m -- "$1")
  if [[ -z $dir || "$root/" == "$base/"* || $dir != "$base/"?* ]]; then
    echo "$0: refusing to delete '$1': only a directory inside $root/build/ is deleted" >&2
    exit 1
  fi
  rm -rf -- "$dir"
}
