#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, the tree moved elsewhere, and the installed runner
# played headless on a tiny script with its installed assets (found relative to itself).
# Usage: install_test.sh CMAKE BUILD_DIR WORKDIR [JAVA_HOST]   (JAVA_HOST: yes when the build has
# the embedded JVM, the default; no skips the --java-host run)
set -uo pipefail
TEST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CMAKE=$1
BUILD=$2
WORK=$3
JAVA_HOST=${4:-yes}
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 1
export SDL_AUDIODRIVER=dummy

source "$TEST_DIR/check.sh"

"$CMAKE" --install "$BUILD" --prefix "$WORK/prefix" >install.txt 2>&1
check "cmake --install succeeds" [ $? -eq 0 ]
check "it installs the runner" [ -x prefix/bin/velmora ]
check "and the assets" [ -s prefix/share/velmora/assets/manifest.txt ]
game=no
if [ -e "$BUILD/game/libvelmora.so" ]; then
  game=yes
  check "and the library" [ -f prefix/lib/libvelmora.so ]
  check "and the Java host classes" [ -f prefix/share/velmora/velmora-host.jar ]
fi

runpath() { readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; }
for bin in "$BUILD/host/velmora" prefix/bin/velmora; do
  rp=$(runpath "$bin")
  echo "$bin RUNPATH: $rp"
  if [ $game = yes ]; then
    check "$bin finds the library relative to itself" bash -c "tr ':' '\n' <<<'$rp' | grep -qx '\$ORIGIN/../lib'"
  fi
  check "$bin names no build folder" bash -c "! tr ':' '\n' <<<'$rp' | grep -q '^$BUILD'"
  # An empty entry would make the loader search the current folder.
  check "$bin has no empty RUNPATH entry" bash -c "! tr ':' '\n' <<<'$rp' | grep -qx ''"
done

mv prefix moved
mkdir run
cd run || exit 1
MOVED=$(target_program ../moved/bin/velmora)
printf 'wait 0.5\ntap 385 195\nwait 0.2\nshot moved.png\nstats\n' >tiny.script
"$MOVED" --headless --script tiny.script --trace trace.txt --shots shots --writable data --seed 1 \
  --language en >out.txt 2>err.txt
check "the moved runner plays the script: exit 0" [ $? -eq 0 ]
check "with its own assets (no warning about the asset folder)" bash -c "! grep -q 'asset folder' err.txt"
check "and no asset is missing" bash -c "! grep -q ' missing ' trace.txt"
check "the run reached its end" grep -qE '^0\.717 stats ' trace.txt
if [ $game = yes ]; then
  check "the game started" grep -q ' scene SplashActivity$' trace.txt
  # The runner carries the game itself; libvelmora.so is what a Java host loads.
  # Under an emulator the loader's variable goes to the emulated program (qemu's QEMU_SET_ENV),
  # not to the emulator itself.
  if [ -n "${VELMORA_EMULATOR:-}" ]; then
    check "and needs nothing from the build tree" bash -c "! QEMU_SET_ENV=LD_TRACE_LOADED_OBJECTS=1 '$MOVED' | grep -q '$BUILD/game/'"
  else
    check "and needs nothing from the build tree" bash -c "! LD_TRACE_LOADED_OBJECTS=1 ../moved/bin/velmora | grep -q '$BUILD/game/'"
  fi
fi

# With the Java host classes installed, the moved runner plays through the Java host too: its
# embedded JVM takes the jar from share/velmora and loads the library from lib/.
if [ $game = yes ] && [ "$JAVA_HOST" = yes ] && [ -f ../moved/share/velmora/velmora-host.jar ]; then
  "$MOVED" --headless --java-host --script tiny.script --trace java.txt --shots java-shots \
    --writable java-data --seed 1 --language en >java-out.txt 2>java-err.txt
  check "the moved runner plays under --java-host: exit 0" [ $? -eq 0 ]
  check "and the game's Java calls reach Java" grep -q -- '-> ok$' java.txt
  check "with the game started in the library" grep -q ' scene SplashActivity$' java.txt
fi

if [ $failures -gt 0 ]; then
  echo "--- stderr of the run:"
  tail -20 err.txt 2>/dev/null
  exit 1
fi
