#!/usr/bin/env bash
# The library-only build (VELMORA_LIBRARY_ONLY, what an Android build is) configured and built
# from scratch with nothing of a JVM but jni.h: a folder holding only the two JNI headers stands
# in for the JDK. It must build libvelmora.so and nothing of the desktop (no runner, no tests, no
# desktop backends, no SDL), and pass its own export and NEEDED checks.
# Usage: library_only_test.sh CMAKE CTEST SOURCE_DIR WORKDIR JNI_INCLUDE_DIR C_COMPILER CXX_COMPILER
set -uo pipefail
TEST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CMAKE=$1
CTEST=$2
SRC=$3
WORK=$4
JNI=$5
CC_=$6
CXX_=$7
rm -rf "$WORK"
mkdir -p "$WORK/jni/linux"
cd "$WORK" || exit 1
source "$TEST_DIR/../host/check.sh"

cp "$JNI/jni.h" jni/ && cp "$JNI/linux/jni_md.h" jni/linux/
# JAVA_HOME pointing at the headers only: no search may reach a real JDK through it.
JAVA_HOME="$WORK/jni-home-without-jdk" "$CMAKE" -S "$SRC" -B build -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$CC_" -DCMAKE_CXX_COMPILER="$CXX_" \
  -DVELMORA_LIBRARY_ONLY=ON -DVELMORA_JNI_INCLUDE_DIR="$WORK/jni" >configure.txt 2>&1
check "configures with only jni.h" [ $? -eq 0 ]
"$CMAKE" --build build -j4 >build.txt 2>&1
check "builds" [ $? -eq 0 ]
check "libvelmora.so is built" [ -f build/game/libvelmora.so ]
check "no runner" [ ! -e build/host ]
check "no tests, no benchmarks" [ ! -e build/tests ] && [ ! -e build/bench ]
check "no desktop backends" bash -c "! find build -name 'libvexel_desktop*' | grep -q ."
check "no asset kit" [ ! -e build/assets ]
check "nothing compiled against SDL" bash -c "! grep -qi 'sdl2' build/compile_commands.json"
check "no build rule uses libjvm or javac" \
  bash -c "! grep -rlE 'libjvm|javac' --include=build.ninja --include='*.make' --include=link.txt --include=Makefile build | grep -q ."
check "libvelmora.so needs no libjvm" bash -c "! readelf -d build/game/libvelmora.so | grep -q libjvm"
(cd build && "$CTEST" --output-on-failure) >checks.txt 2>&1
check "its export and NEEDED checks pass" [ $? -eq 0 ]
check "and there are those three" [ "$(grep -cE 'Test +#[0-9]+: game_library_(exports|needed|checker) .* Passed' checks.txt)" = 3 ]

if [ $failures -gt 0 ]; then
  for f in configure.txt build.txt checks.txt; do
    echo "--- $f"
    tail -20 "$f" 2>/dev/null
  done
  exit 1
fi
