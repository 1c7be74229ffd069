#!/usr/bin/env bash
# The install rule as a user runs it: `cmake --install` puts Morvane.so, and
# nothing else, into <prefix>/lib/vst; the README's per-user command puts it into
# ~/.vst; morvane-host loads every installed copy.
#   tests/install.sh CMAKE BUILD_DIR MORVANE_HOST CONFIGURED_PREFIX
set -euo pipefail
cmake="$1" build="$2" host="$3" configured_prefix="$4"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Expects DIR to hold exactly one file, at the relative path WANT.
expect_only() { # DIR WANT
  local found
  found=$(cd "$1" && find . ! -type d | sed 's|^\./||' | sort)
  echo "$1: $found"
  [[ "$found" == "$2" ]] || fail "$1 holds [$found], expected only [$2]"
}

# Loads PLUGIN as a host does and checks what it sees.
expect_loads() { # PLUGIN
  local out line
  out=$("$host" info "$1") || fail "morvane-host cannot load $1"
  for line in 'effect name +Morvane' 'vendor +Velnora' 'parameters +12' 'inputs +2' 'outputs +2'; do
    grep -Ex "$line" <<<"$out" || fail "$1: no line /$line/ in:"$'\n'"$out"
  done
}

echo "== cmake --install --prefix"
"$cmake" --install "$build" --prefix "$tmp/prefix"
expect_only "$tmp/prefix" lib/vst/Morvane.so
expect_loads "$tmp/prefix/lib/vst/Morvane.so"

echo "== cmake --install into the configured prefix ($configured_prefix), staged with DESTDIR"
DESTDIR="$tmp/stage" "$cmake" --install "$build"
expect_only "$tmp/stage" "${configured_prefix#/}/lib/vst/Morvane.so"
expect_loads "$tmp/stage$configured_prefix/lib/vst/Morvane.so"

echo "== per user: install -D -m 644 build/Morvane.so ~/.vst/Morvane.so"
HOME="$tmp/home" bash -c 'install -D -m 644 "$1" ~/.vst/Morvane.so' _ "$build/Morvane.so"
expect_only "$tmp/home" .vst/Morvane.so
expect_loads "$tmp/home/.vst/Morvane.so"
