#!/usr/bin/env bash
# The runner's outputs (--trace, --audio-out, --shots, --writable): failed writes are exit 1 with
# a message, a file appears only complete, output paths follow one rule checked at start, and
# temporaries of killed runs do not pile up. A full disk is simulated with /dev/full and a file
# size limit (ulimit -f, SIGXFSZ ignored), so no test needs root.
# Usage: runner_outputs_test.sh VELMORA WORKDIR CASE [java]   (java: the build has --java-host)
set -uo pipefail
TEST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
VELMORA=$1
WORK=$2
CASE=$3
JAVA=${4:-}
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 1
source "$TEST_DIR/check.sh"
VELMORA=$(target_program "$VELMORA")
# The build's Python (VELMORA_PYTHON in CMake, which ctest passes on), never a python3 from PATH.
PY=${VELMORA_PYTHON:-/usr/bin/python3}

# A short run whose trace is a few kilobytes, and one that takes a picture.
for i in $(seq 20); do printf 'wait 0.05\nstats\n'; done >s.vs
printf 'wait 0.1\nshot a.png\n' >shot.vs
printf 'wait 0.1\n' >w.vs
# Runs the runner with writes limited to 1 KiB a file.
limited() { (ulimit -f 1 && trap '' XFSZ && exec "$VELMORA" "$@"); }
# Nothing but `keep` (names) in the folder.
only() {
  local want=$1 got
  got=$(cd "$2" && ls -A | tr '\n' ' ')
  [ "$got" = "$want" ] || { echo "  folder $2 holds: $got"; return 1; }
}
# A process id that is not running: a child that has exited and been waited for.
( exit 0 ) &
wait $!
DEAD=$!

case $CASE in
  trace)
    while IFS='|' read -r what run message; do
      eval "$run" >out.txt 2>err.txt
      rc=$?
      check "$what: exits 1 (got $rc)" [ $rc -eq 1 ]
      check "$what: says '$message'" grep -qF -- "$message" err.txt
    done <<'T'
a trace to /dev/full|"$VELMORA" --headless --script s.vs --writable data --trace /dev/full|velmora: --trace: writing /dev/full failed: write: No space left on device
a trace to a full stdout|"$VELMORA" --headless --script s.vs --writable data --trace - >/dev/full|velmora: --trace: writing - failed: write: No space left on device
a trace on a full disk|limited --headless --script s.vs --writable data --trace full.txt|velmora: --trace: writing full.txt failed: write temporary file: File too large
T
    check "a trace cut short is not left behind, nor its temporary" only "data err.txt out.txt s.vs shot.vs w.vs " .

    "$VELMORA" --headless --script s.vs --writable data --trace good.txt >out.txt 2>err.txt
    check "a trace that fits: exit 0" [ $? -eq 0 ]
    check "and it is complete" grep -qE '^1\.000 stats ' good.txt
    "$VELMORA" --headless --script s.vs --writable data --trace - >stdout.txt 2>err.txt
    check "a trace to stdout: exit 0" [ $? -eq 0 ]
    check "and it is complete" cmp -s <(sed 's/rss-kb=[0-9]*//' good.txt) <(sed 's/rss-kb=[0-9]*//' stdout.txt)
    "$VELMORA" --headless --script s.vs --writable data --trace /dev/stdout >devstdout.txt 2>err.txt
    check "a trace to /dev/stdout, a file: exit 0 (got $?)" [ $? -eq 0 ]
    check "the trace is in the file, and /dev/stdout is still the system's link" \
      bash -c "grep -qE '^1\.000 stats ' devstdout.txt && [ -L /dev/stdout ]"
    "$VELMORA" --headless --script s.vs --writable data --trace /dev/stdout 2>err.txt | cat >devpipe.txt
    check "a trace to /dev/stdout, a pipe: complete" grep -qE '^1\.000 stats ' devpipe.txt
    "$VELMORA" --headless --script s.vs --writable data --trace /dev/null >out.txt 2>err.txt
    check "a trace to /dev/null: exit 0, and /dev/null is still a device" \
      bash -c "[ $? -eq 0 ] && [ -c /dev/null ]"
    if [ "$JAVA" = java ]; then
      # In a sanitizer build the JVM's own allocations would count as leaks.
      export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:handle_segv=0:allow_user_segv_handler=1
      "$VELMORA" --headless --java-host --script s.vs --writable data --trace /dev/full >out.txt 2>err.txt
      check "--java-host: a trace to /dev/full exits 1 (got $?)" [ $? -eq 1 ]
      check "--java-host: and says so" grep -qF "velmora: --trace: writing the trace failed" err.txt
      limited --headless --java-host --script s.vs --writable data --trace jfull.txt >out.txt 2>err.txt
      check "--java-host: a trace on a full disk exits 1 (got $?)" [ $? -eq 1 ]
      check "--java-host: leaves neither the trace nor its temporary" bash -c "! ls jfull.txt* 2>/dev/null"
      "$VELMORA" --headless --java-host --script s.vs --writable data --trace jgood.txt >out.txt 2>err.txt
      check "--java-host: a trace that fits: exit 0" [ $? -eq 0 ]
      check "--java-host: and it is complete" grep -qE '^1\.000 stats ' jgood.txt
    fi
    ;;

  shots)
    # A picture that cannot be written is reported as it always was: the reason, then the
    # runner's line, in shot order before the summary, and exit 1. The others are written
    # complete, the last one too: nothing is still being written when the runner exits.
    printf 'wait 0.1\nshot a.png\nshot b.png\nwait 0.2\nshot c.png\n' >f.vs
    masked() { sed -E 's/ in [0-9.]+ wall s/ in X wall s/' "$1"; }
    complete_png() {
      "$PY" - "$@" <<'P'
import struct, sys, zlib
for path in sys.argv[1:]:
    b = open(path, "rb").read()
    assert b[:8] == b"\x89PNG\r\n\x1a\n", path
    w, h = struct.unpack(">II", b[16:24])
    idat, at = b"", 8
    while at < len(b):
        n, = struct.unpack(">I", b[at:at + 4])
        kind = b[at + 4:at + 8]
        if kind == b"IDAT":
            idat += b[at + 8:at + 8 + n]
        at += 12 + n
    assert kind == b"IEND", path
    assert len(zlib.decompress(idat)) == (w * 4 + 1) * h, path
P
    }
    runs=(runner)
    [ "$JAVA" = java ] && runs+=(java)
    for run in "${runs[@]}"; do
      extra=()
      if [ "$run" = java ]; then
        extra=(--java-host)
        export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:handle_segv=0:allow_user_segv_handler=1
      fi
      rm -rf shots shots2
      mkdir -p shots/b.png
      "$VELMORA" --headless "${extra[@]}" --script f.vs --writable data --shots shots --seed 1 >out.txt 2>err.txt
      check "$run: a shot over a folder: exits 1 (got $?)" [ $? -eq 1 ]
      check "$run: and says what it always said" diff <(masked err.txt) - <<'E'
vexel: shot shots/b.png: rename: Is a directory
velmora: could not write shots/b.png
velmora: played 0.300 game s in X wall s: 18 frames, 2 pictures
velmora: 2 pictures written to shots
E
      check "$run: the other shots, the last one too, are complete" complete_png shots/a.png shots/c.png
      check "$run: no temporary is left" bash -c "! compgen -G 'shots/*.tmp-*'"
      limited --headless "${extra[@]}" --script f.vs --writable data --shots shots2 --seed 1 >out.txt 2>err.txt
      check "$run: shots on a full disk: exit 1 (got $?)" [ $? -eq 1 ]
      check "$run: each is reported in turn" diff <(masked err.txt) - <<'E'
vexel: shot shots2/a.png: write temporary file: File too large
velmora: could not write shots2/a.png
vexel: shot shots2/b.png: write temporary file: File too large
velmora: could not write shots2/b.png
vexel: shot shots2/c.png: write temporary file: File too large
velmora: could not write shots2/c.png
velmora: played 0.300 game s in X wall s: 18 frames, 0 pictures
E
      check "$run: and none is left behind" bash -c "[ -z \"\$(ls -A shots2)\" ]"
    done
    ;;

  audio)
    printf 'wait 1\n' >a.vs
    "$VELMORA" --headless --script a.vs --writable data --audio-out /dev/full >out.txt 2>err.txt
    check "a WAV to /dev/full: exit 1 (got $?)" [ $? -eq 1 ]
    check "and says why" grep -qF "velmora: --audio-out: writing /dev/full failed: write: No space left on device" err.txt
    limited --headless --script a.vs --writable data --audio-out cut.wav >out.txt 2>err.txt
    check "a WAV on a full disk: exit 1 (got $?)" [ $? -eq 1 ]
    check "and says why" grep -qF "velmora: --audio-out: writing cut.wav failed: write temporary file: File too large" err.txt
    check "no WAV cut short is left, nor its temporary" bash -c "! ls cut.wav* 2>/dev/null"
    "$VELMORA" --headless --script a.vs --writable data --audio-out ok.wav >out.txt 2>err.txt
    check "a WAV that fits: exit 0" [ $? -eq 0 ]
    check "its header's sizes are the file's, and it holds the second played" "$PY" - <<'P'
import os, struct, sys
b = open("ok.wav", "rb").read()
riff, = struct.unpack("<I", b[4:8])
data, = struct.unpack("<I", b[40:44])
print("file", len(b), "riff", riff, "data", data)
sys.exit(0 if riff + 8 == len(b) and data + 44 == len(b) and data == 44100 * 4 else 1)
P
    "$VELMORA" --headless --script a.vs --writable data --audio-out /dev/null >out.txt 2>err.txt
    check "a WAV to /dev/null: exit 0, and /dev/null is still a device" bash -c "[ $? -eq 0 ] && [ -c /dev/null ]"
    ;;

  paths)
    mkdir data victims adir
    echo precious >victims/trace
    echo precious >victims/wav
    ln -s victims/trace t-link.txt
    ln -s victims/wav a-link.wav
    "$VELMORA" --headless --script w.vs --writable data --trace t-link.txt --audio-out a-link.wav >out.txt 2>err.txt
    check "links at the outputs: exit 0" [ $? -eq 0 ]
    check "the trace replaced its link, as pictures do" bash -c "[ ! -L t-link.txt ] && grep -q scene t-link.txt"
    check "the WAV replaced its link" bash -c "[ ! -L a-link.wav ] && [ \$(head -c 4 a-link.wav) = RIFF ]"
    check "what the links pointed at is untouched" bash -c "[ \$(cat victims/trace) = precious ] && [ \$(cat victims/wav) = precious ]"

    # Refused before anything is played: exit 2, a message, no trace.
    while IFS='|' read -r what args message; do
      # shellcheck disable=SC2086
      "$VELMORA" --headless --trace refused.txt $args >out.txt 2>err.txt
      rc=$?
      check "$what: exits 2 (got $rc)" [ $rc -eq 2 ]
      check "$what: says '$message'" grep -qF -- "$message" err.txt
      check "$what: plays nothing" [ ! -e refused.txt ]
    done <<'T'
--writable a file|--script w.vs --writable s.vs|velmora: --writable: folder s.vs is not a folder (a file)
--writable /dev/full|--script w.vs --writable /dev/full|velmora: --writable: folder /dev/full is not a folder (a character device)
--writable under a missing folder|--script w.vs --writable no/such/data|velmora: --writable: cannot create folder no/such/data: its parent no/such does not exist
--shots under missing folders|--script shot.vs --writable data --shots x/y/z|velmora: --shots: cannot create folder x/y/z: its parent x/y does not exist
--shots a file|--script shot.vs --writable data --shots s.vs|velmora: --shots: folder s.vs is not a folder (a file)
--audio-out in a missing folder|--script w.vs --writable data --audio-out no/such/a.wav|velmora: --audio-out: cannot create no/such/a.wav: folder no/such: No such file or directory
--audio-out a folder|--script w.vs --writable data --audio-out adir|velmora: --audio-out: adir is a folder, not a file
T
    "$VELMORA" --headless --script w.vs --writable data --trace no/such/t.txt >out.txt 2>err.txt
    check "--trace in a missing folder: exits 2 (got $?)" [ $? -eq 2 ]
    check "--trace in a missing folder: says why" grep -qF "velmora: --trace: cannot create no/such/t.txt: folder no/such: No such file or directory" err.txt
    "$VELMORA" --headless --script w.vs --writable data --trace adir >out.txt 2>err.txt
    check "--trace a folder: exits 2 (got $?)" [ $? -eq 2 ]
    check "--trace a folder: says why" grep -qF "velmora: --trace: adir is a folder, not a file" err.txt
    check "no folder was created on the way" bash -c "[ ! -e no ] && [ ! -e x ]"

    # A missing folder is created when its parent exists.
    "$VELMORA" --headless --script shot.vs --writable new-data --shots new-shots >out.txt 2>err.txt
    check "new --shots and --writable folders: exit 0" [ $? -eq 0 ]
    check "the picture is in the new shots folder" bash -c "[ -s new-shots/a.png ] && [ -d new-data ]"
    ;;

  leftovers)
    # Temporaries this code makes for each output, planted as left by a killed run (a process
    # that no longer exists) and by a live one (this shell): the next run removes the first kind.
    mkdir data shots
    for f in trace.txt a.wav shots/a.png data/UserDefault.store; do
      : >"$f.tmp-$DEAD-00000000dead"
      : >"$f.tmp-$$-000000000a1e"
    done
    : >"trace.txt.tmp-00000000dead"  # no process id: not one of ours
    printf 'wait 0.1\nshot a.png\ntap 385 195\nwait 0.5\n' >l.vs
    "$VELMORA" --headless --script l.vs --writable data --shots shots --trace trace.txt --audio-out a.wav \
      >out.txt 2>err.txt
    check "the run exits 0 (got $?)" [ $? -eq 0 ]
    for f in trace.txt a.wav shots/a.png; do
      check "$f: a killed run's temporary is gone" [ ! -e "$f.tmp-$DEAD-00000000dead" ]
      check "$f: a live writer's temporary stays" [ -e "$f.tmp-$$-000000000a1e" ]
    done
    check "a name not of this code stays" [ -e "trace.txt.tmp-00000000dead" ]
    rm -f ./*.tmp-* shots/*.tmp-*

    # Real kills: a run killed mid-way leaves its trace's temporary; the next run removes it.
    for i in $(seq 10); do printf 'wait 3600\n'; done >long.vs  # far longer than the poll below
    for round in 1 2 3; do
      "$VELMORA" --headless --script long.vs --writable data --trace k.txt >/dev/null 2>&1 &
      pid=$!
      # Until the run has its temporary (or has ended, which the check below reports): however
      # long a busy machine takes to start it. The limit only turns a hang into a failure.
      for _ in $(seq 4800); do
        compgen -G "k.txt.tmp-$pid-*" >/dev/null && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.05
      done
      kill -9 $pid
      wait $pid 2>/dev/null
      check "round $round: the killed run left its temporary" bash -c "compgen -G 'k.txt.tmp-$pid-*' >/dev/null"
      "$VELMORA" --headless --script w.vs --writable data --trace k.txt >/dev/null 2>&1
      check "round $round: the next run exits 0" [ $? -eq 0 ]
      check "round $round: no temporary of k.txt is left" bash -c "! compgen -G 'k.txt.tmp-*'"
    done
    ;;

  fsync)
    # Pictures, the trace and the WAV are outputs of a run, not saved state: renamed into
    # place, never fsynced (the store and the game's photo keep theirs; see the store tests).
    if ! command -v strace >/dev/null || ! strace -f -qq -o /dev/null true 2>/dev/null; then
      echo "strace cannot trace here: skipped"
      exit 77
    fi
    printf 'wait 0.1\nshot a.png\nshot b.png\nwait 0.5\n' >f.vs
    # A sanitizer build's leak check cannot run under ptrace.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -y -e trace=fsync,fdatasync -o syncs.txt \
      "$VELMORA" --headless --script f.vs --writable data --shots shots --trace t.txt --audio-out a.wav \
      >out.txt 2>err.txt
    check "the run exits 0 (got $?)" [ $? -eq 0 ]
    check "the pictures are written" bash -c "[ -s shots/a.png ] && [ -s shots/b.png ] && [ -s t.txt ] && [ -s a.wav ]"
    check "no output was fsynced" bash -c "! grep -E '(png|t\.txt|a\.wav)[^>]*>|/shots>' syncs.txt"
    ;;

  *)
    echo "unknown case $CASE"
    exit 2
    ;;
esac

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
