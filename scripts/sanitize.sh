#!/usr/bin/env bash
# Builds both modules with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite with the sanitizer runtimes preloaded into
# node, in a copy of the tree: the ordinary build in native/build, and any
# run of the tests beside this one, go on undisturbed.
set -euo pipefail
cd "$(dirname "$0")/.."

copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
tar --exclude=./node_modules --exclude=./native/build --exclude=./prebuilds --exclude=./bench/.peers \
  --exclude=./bench/floor/build -cf - . | tar -xf - -C "$copy"
# A copy, not a link: the desktops' roots see the tree's folder alone.
cp -a node_modules "$copy/"
cd "$copy"

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
CFLAGS="$flags" CXXFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined" node bin/korvel-input-build.js >/dev/null

# Node itself does not free everything at exit: leaks are valgrind's job
# (scripts/memcheck.js), which can tell the module's apart.
export LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
node scripts/test.js "$@"
