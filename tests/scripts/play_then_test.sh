#!/usr/bin/env bash
# scripts/play, then scripts/test, on a fresh copy of the tree: the test run must
# configure every test into build/ whatever play left there, and refuse an
# empty test run. The builds, the game and the test runs are stood in for
# (cmake --build and ctest are recorded, not run); every configure step is real.
set -euo pipefail
src=$1
if ! git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  echo "not a git tree: skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tree=$tmp/tree
bin=$tmp/bin
log=$tmp/calls.log
mkdir -p "$tree" "$bin"
# What a fresh clone of this tree holds: the tracked files and the new ones.
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf -) 2>/dev/null | tar -xf - -C "$tree"

real_cmake=$(command -v cmake)
cat > "$bin/cmake" <<EOS
#!/usr/bin/env bash
echo "cmake \$*" >> "$log"
if [ "\${1:-}" = "--build" ]; then
  # a stand-in for the game, so that play can start it
  mkdir -p "\$2/game"
  printf '#!/bin/sh\nexit 0\n' > "\$2/game/zorbinfray"
  chmod +x "\$2/game/zorbinfray"
  exit 0
fi
exec "$real_cmake" "\$@"
EOS
cat > "$bin/ctest" <<EOS
#!/usr/bin/env bash
echo "ctest \$(basename "\$PWD") \$*" >> "$log"
EOS
chmod +x "$bin/cmake" "$bin/ctest"
export PATH="$bin:$PATH"

"$tree/scripts/play" >"$tmp/play.out" 2>&1 || { cat "$tmp/play.out"; echo "FAIL: scripts/play failed"; exit 1; }
"$tree/scripts/test" >"$tmp/test.out" 2>&1 || { cat "$tmp/test.out"; echo "FAIL: scripts/test failed"; exit 1; }

fail=0
if ! grep -q '^ZF_BUILD_TESTS:BOOL=ON$' "$tree/build/CMakeCache.txt"; then
  echo "FAIL: after play then test, build/ is configured without the tests:"
  grep '^ZF_BUILD_TESTS' "$tree/build/CMakeCache.txt" || true
  fail=1
fi
if [ ! -f "$tree/build/tests/CTestTestfile.cmake" ]; then
  echo "FAIL: build/ has no tests to run"
  fail=1
fi
for dir in build build-asan build-fuzz; do
  if ! grep -q "^ctest $dir " "$log"; then
    echo "FAIL: scripts/test runs no tests in $dir"
    fail=1
  fi
done
if grep '^ctest ' "$log" | grep -v -q -- '--no-tests=error'; then
  echo "FAIL: a test run that finds no tests passes:"
  grep '^ctest ' "$log" | grep -v -- '--no-tests=error'
  fail=1
fi
[ $fail -eq 0 ] || { echo "calls:"; cat "$log"; }
exit $fail
