#!/usr/bin/env bash
# Runs the built `velmora` on small scripts and checks exit codes, messages, the trace and the
# pictures. Usage: velmora_cli_test.sh VELMORA WORKDIR CASE
set -uo pipefail
TEST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
VELMORA=$1
WORK=$2
CASE=$3
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 1
export SDL_AUDIODRIVER=dummy  # window runs open SDL's dummy audio device
# The build's Python (VELMORA_PYTHON in CMake, which ctest passes on), never a python3 from PATH.
PY=${VELMORA_PYTHON:-/usr/bin/python3}

source "$TEST_DIR/check.sh"
VELMORA=$(target_program "$VELMORA")
# The trace without resident-memory figures (the one field that differs between runs).
stable() { sed -E 's/ rss-kb=[0-9]+/ rss-kb=*/' "$1"; }
# Runs with an embedded JVM: the JVM's own allocations are not ours to report under
# LeakSanitizer, and it handles SIGSEGV itself (ignored by builds without sanitizers).
JVM_ASAN="detect_leaks=0:handle_segv=0:allow_user_segv_handler=1"
is_png() { [ -s "$1" ] && [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; }
# A --frame-times file of exactly N frames at the fixed step: "GAME WALL", three decimals each.
frame_times_ok() {
  "$PY" - "$1" "$2" <<'P'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
n = int(sys.argv[2])
ok = len(lines) == n and all(re.fullmatch(r"[0-9]+\.[0-9]{3} [0-9]+\.[0-9]{3}", l) for l in lines)
ok = ok and [l.split()[0] for l in lines] == ["%.3f" % ((i + 1) / 60) for i in range(n)]
print(len(lines), "lines", lines[:2], lines[-1:])
sys.exit(0 if ok else 1)
P
}

case $CASE in
  help)
    "$VELMORA" --help >out.txt 2>err.txt
    check "--help exits 0" [ $? -eq 0 ]
    for opt in --headless --script --trace --shots --assets --writable --language --surface --seed \
               --java-host --analytics-endpoint --monkey --audio-out --frame-times --help; do
      check "--help lists $opt" grep -q -- "$opt" out.txt
    done
    "$VELMORA" --bogus >out.txt 2>err.txt
    check "an unknown option exits 2" [ $? -eq 2 ]
    check "and names it" grep -q "unknown option '--bogus'" err.txt
    "$VELMORA" --headless --surface 12 >out.txt 2>err.txt
    check "a malformed surface exits 2" [ $? -eq 2 ]
    "$VELMORA" --headless --surface 8193x100 >out.txt 2>err.txt
    check "a surface side over the limit exits 2" [ $? -eq 2 ]
    check "naming the limit" grep -qx "velmora: --surface: '8193x100' is too large: each side is at most 8192 pixels" err.txt
    for url in "not a url" "ftp://host/x" "http:///collect" "http://host:70000/"; do
      "$VELMORA" --headless --analytics-endpoint "$url" >out.txt 2>err.txt
      check "--analytics-endpoint '$url' exits 2 before anything plays" [ $? -eq 2 ]
      check "with a message naming it" grep -q "^velmora: --analytics-endpoint: '$url' " err.txt
    done
    # The version is the project's, from its CMakeLists.txt.
    version=$(sed -nE 's/^project\(velmora VERSION ([0-9.]+).*/\1/p' "$TEST_DIR/../../CMakeLists.txt")
    "$VELMORA" --version >out.txt 2>err.txt
    check "--version exits 0" [ $? -eq 0 ]
    check "the project's version was found" [ -n "$version" ]
    check "and --version prints 'velmora $version' on one line" [ "$(cat out.txt)" = "velmora $version" ]
    check "--help lists --version" grep -q -- "--version" <("$VELMORA" --help)
    ;;

  writable)
    # Runs played by a script or random events never touch the player's own saved game: they
    # play in a fresh temporary folder named in the summary line and removed at exit. The script
    # picks French in the language popup, which the game stores.
    export HOME=$PWD/home XDG_DATA_HOME=$PWD/home/data TMPDIR=$PWD/tmp
    mkdir -p home/data tmp
    sed -n '1,/07-main-french/p' "$TEST_DIR/../game/scripts/menus.vscript" | grep -v '^shot' >french.vs
    own_store=home/data/velmora/UserDefault.store
    summary_folder() { sed -nE 's/.*; writable folder (.*) \(temporary, removed at exit; --writable DIR keeps it\)$/\1/p' "$1"; }
    for mode in runner java; do
      extra=()
      asan=${ASAN_OPTIONS:-}
      if [ $mode = java ]; then
        [ -n "${VELMORA_JAVA_HOST:-}" ] || continue
        extra=(--java-host)
        asan=${asan:+$asan:}$JVM_ASAN
      fi
      ASAN_OPTIONS=$asan "$VELMORA" --headless "${extra[@]}" --script french.vs --seed 7 --trace $mode-trace.txt \
        >out.txt 2>$mode-err.txt
      check "$mode: the script run exits 0" [ $? -eq 0 ]
      check "$mode: the game stored the language choice" grep -q ' store int MyMultiLanguageID=' $mode-trace.txt
      check "$mode: nothing was written to the player's folder" [ ! -e home/data/velmora ]
      folder=$(summary_folder $mode-err.txt)
      check "$mode: the summary line names the temporary folder under \$TMPDIR" [ "${folder#$PWD/tmp/velmora-writable-}" != "$folder" ]
      check "$mode: and it is gone after the run" bash -c "[ -n '$folder' ] && [ ! -e '$folder' ]"
    done
    check "no temporary folder is left behind" [ -z "$(ls tmp)" ]
    # Two headless runs in a row each start from an empty folder: the second does not see the
    # first one's choice (the game asks for the stored language only when there is one).
    "$VELMORA" --headless --script french.vs --seed 7 --trace again.txt >out.txt 2>err.txt
    check "a second run plays the same trace" diff <(stable runner-trace.txt) <(stable again.txt)
    # The built-in tour and a monkey run too.
    "$VELMORA" --headless --monkey 40 --seed 3 --shots monkey-shots >out.txt 2>monkey-err.txt
    check "a monkey run exits 0" [ $? -eq 0 ]
    check "and names its temporary folder" [ -n "$(summary_folder monkey-err.txt)" ]
    check "still nothing in the player's folder" [ ! -e home/data/velmora ]
    # --writable DIR keeps what the run saved, and the summary names no temporary folder.
    "$VELMORA" --headless --script french.vs --seed 7 --writable kept >out.txt 2>err.txt
    check "--writable DIR: the store is kept there" [ -s kept/UserDefault.store ]
    check "and the summary names no temporary folder" bash -c "! grep -q 'writable folder' err.txt"
    # An empty script plays nothing and prints no summary: the folder is still named.
    : >empty.vs
    "$VELMORA" --headless --script empty.vs >out.txt 2>err.txt
    check "an empty script names its temporary folder on its own line" \
      grep -qE '^velmora: writable folder .*/tmp/velmora-writable-.* \(temporary, removed at exit' err.txt
    check "--help says where a scripted run's saved state goes" grep -q "fresh, empty" <("$VELMORA" --help)
    ;;

  malformed)
    printf 'wait 0.1\n# fine so far\ntap 10\nback\n' >bad.script
    "$VELMORA" --headless --script bad.script --trace trace.txt >out.txt 2>err.txt
    check "a malformed line exits 2" [ $? -eq 2 ]
    check "the message names file and line" grep -qx "bad.script:3: tap takes X Y, got 1 argument" err.txt
    check "nothing was played" [ ! -s trace.txt ]
    printf 'shot ../../outside.png\n' >escape.script
    "$VELMORA" --headless --script escape.script >out.txt 2>err.txt
    check "a shot name with a folder exits 2" [ $? -eq 2 ]
    check "and says why" grep -q "escape.script:1: shot name" err.txt
    "$VELMORA" --headless --script does-not-exist.script >out.txt 2>err.txt
    check "a missing script exits 2" [ $? -eq 2 ]
    ;;

  script-input)
    # What --script accepts: a readable regular file of at most 64 MiB; anything else exits 2
    # with a message before anything is played (timeout: /dev/zero used to be read forever).
    mkdir folder
    truncate -s 67108865 huge.script
    while IFS='|' read -r what path message; do
      timeout 60 "$VELMORA" --headless --script "$path" --trace trace.txt >out.txt 2>err.txt
      rc=$?
      check "$what: exits 2 (got $rc)" [ $rc -eq 2 ]
      check "$what: says '$message'" grep -qF -- "$message" err.txt
      check "$what: plays nothing" [ ! -s trace.txt ]
      rm -f trace.txt
    done <<'T'
a folder|folder|velmora: script folder is not a regular file (a folder)
/dev/zero|/dev/zero|velmora: script /dev/zero is not a regular file (a character device)
/proc/self/mem|/proc/self/mem|velmora: cannot read script /proc/self/mem: Input/output error
a file over 64 MiB|huge.script|velmora: script huge.script is larger than 64 MiB
a missing file|missing.script|velmora: cannot read script missing.script: No such file or directory
T
    # A UTF-8 byte-order mark at the start is skipped.
    printf '\xef\xbb\xbfwait 0.1\nstats\n' >bom.script
    "$VELMORA" --headless --script bom.script --trace trace.txt >out.txt 2>err.txt
    check "a script with a byte-order mark plays: exit 0" [ $? -eq 0 ]
    check "and its first line counts" grep -qE '^0\.100 stats ' trace.txt
    # Control bytes in a message are escaped; a long text is cut.
    printf 'wait 0.1\n\x1b[31mjump\x07 1\n' >esc.script
    "$VELMORA" --headless --script esc.script >out.txt 2>err.txt
    check "a line with control bytes exits 2" [ $? -eq 2 ]
    check "its message shows them escaped" grep -qxF "esc.script:2: unknown command '\\x1b[31mjump\\x07'" err.txt
    check "and holds no control byte" bash -c "! LC_ALL=C grep -q '[[:cntrl:]]' err.txt"
    head -c 100000 /dev/zero | tr '\0' 'a' >long.script
    "$VELMORA" --headless --script long.script >out.txt 2>err.txt
    check "a 100000-byte word exits 2" [ $? -eq 2 ]
    check "in one line of a sane length" [ "$(wc -l <err.txt)" -eq 1 -a "$(wc -c <err.txt)" -lt 700 ]
    check "that says how much was cut" grep -q 'more bytes' err.txt
    ;;

  script)
    cat >play.script <<'S'
# every command once
wait 1
stats
tap 384 200
down 100 100
move 150 150
up 200 200
drag 100 500 600 500 0.5
back
banner 89
wait 0.5
banner "99"
background
wait 1
foreground
surface-lost
ad-ready
ad-shown
share-done
wait 0.25
shot end.png
stats
S
    # A symlink planted at the picture's old fixed temporary name is not written through.
    mkdir -p pics
    echo precious >victim.txt
    ln -s "$PWD/victim.txt" pics/end.png.tmp
    "$VELMORA" --headless --script play.script --trace trace.txt --shots pics --seed 3 \
      --writable data --surface 1080x1920 >out.txt 2>err.txt
    check "the script plays to the end and exits 0" [ $? -eq 0 ]
    check "stderr (not a terminal) ends with the summary" \
      grep -qE '^velmora: played 2\.267 game s in [0-9]+\.[0-9] wall s: 196 frames, [01] pictures?$' err.txt
    check "and has no live progress line" bash -c "! grep -q \$'\\r' err.txt"
    check "the first stats line comes after exactly 60 frames" grep -qE '^1\.000 stats nodes=[0-9]+ textures=[0-9]+ texture-bytes=[0-9]+ effects=[0-9]+ requests=[0-9]+ rss-kb=[0-9]+$' trace.txt
    check "the last one after 2.267 s (background time does not count)" grep -qE '^2\.267 stats ' trace.txt
    check "every trace line is time, kind, details" bash -c "! grep -vE '^[0-9]+\.[0-9]{3} [a-z]+( |$)' trace.txt"
    check "trace -: the same lines on stdout" bash -c "'$VELMORA' --headless --script play.script --trace - --shots pics2 --seed 3 --writable data --surface 1080x1920 2>/dev/null | sed -E 's/ rss-kb=[0-9]+//' | diff -q - <(sed -E 's/ rss-kb=[0-9]+//' trace.txt)"
    if command -v script >/dev/null; then
      # On a terminal (script(1) gives the run one) the progress line is drawn with \r.
      script -qec "'$VELMORA' --headless --script play.script --trace tty-trace.txt --shots tty-pics --seed 3 --writable tty-data --surface 1080x1920" /dev/null >tty.txt 2>&1
      check "on a terminal the progress line is drawn" grep -qa $'\rvelmora: game [0-9.]* s, wall ' tty.txt
      check "and the summary follows it" grep -qaE 'velmora: played 2\.267 game s in ' tty.txt
    fi
    if grep -q "no pictures" err.txt; then
      echo "note: this build draws nothing; picture checks skipped"
    else
      check "the shot is a PNG" is_png pics/end.png
      check "the planted link's target is unchanged" [ "$(cat victim.txt)" = precious ]
    fi
    ;;

  determinism)
    printf 'wait 0.5\ntap 384 200\nwait 0.3\nshot a.png\n' >s.script
    for run in 1 2; do
      "$VELMORA" --headless --script s.script --seed 5 --monkey 30 --trace t$run.txt --shots p$run \
        --writable w$run >/dev/null 2>err$run.txt
      check "run $run exits 0" [ $? -eq 0 ]
    done
    "$VELMORA" --headless --script s.script --seed 6 --monkey 30 --trace t3.txt --shots p3 --writable w3 \
      >/dev/null 2>/dev/null
    check "the trace is long enough to mean something" [ "$(wc -l <t1.txt)" -gt 20 ]
    check "same seed, same trace" diff <(stable t1.txt) <(stable t2.txt)
    check "another seed, another trace" bash -c "! diff -q <(sed -E 's/ rss-kb=[0-9]+//' t1.txt) <(sed -E 's/ rss-kb=[0-9]+//' t3.txt) >/dev/null"
    if [ -e p1/a.png ]; then
      check "same seed, same picture" cmp -s p1/a.png p2/a.png
    fi
    ;;

  java-host)
    # --java-host: an embedded JVM with the host classes; the game's Java calls reach Java and
    # the host callbacks go through the JNI exports with a real jstring. The JVM switches the
    # process to the environment's locale: the frame times keep their '.'.
    printf 'wait 0.2\nbanner 89\nshare-done\nwait 0.1\nstats\n' >j.script
    LC_ALL=de_DE.UTF-8 ASAN_OPTIONS=$JVM_ASAN "$VELMORA" --headless --java-host --script j.script --trace trace.txt \
      --writable data --language en --frame-times ft.txt >out.txt 2>err.txt
    check "the run exits 0" [ $? -eq 0 ]
    check "one frame-time line per frame, game time at the fixed step" frame_times_ok ft.txt 18
    if grep -q "scene SplashActivity" trace.txt; then
      check "the launch's Java call reaches Java" grep -q 'call_multilang (Ljava/lang/String;)V "13" -> ok' trace.txt
      check "the banner text arrives through the JNI export" grep -q '^0.200 log "89 View Scale"' trace.txt
      check "share-done too" grep -q '^0.200 log "Sharing Done"' trace.txt
    fi
    check "the stats line is there" grep -q '^0.300 stats ' trace.txt
    ;;

  java-host-off)
    # A build without the embedded JVM (VELMORA_EMBEDDED_JVM=OFF) refuses --java-host before it
    # plays anything, and says how to get it.
    printf 'wait 0.2\nstats\n' >j.script
    "$VELMORA" --headless --java-host --script j.script --trace trace.txt --writable data >out.txt 2>err.txt
    check "--java-host exits 2" [ $? -eq 2 ]
    check "naming the build option" grep -q 'VELMORA_EMBEDDED_JVM' err.txt
    check "nothing was played" [ ! -s trace.txt ]
    "$VELMORA" --help >help.txt 2>&1
    check "--help says this build has no --java-host" grep -q 'not in this build' help.txt
    ;;

  frame-times)
    # One line per frame: the game time after it and the wall milliseconds it took, three
    # decimals and a '.' under a locale whose decimal mark is a comma; a file that cannot be
    # created stops the run before it starts.
    printf 'wait 0.5\ntap 384 512\nwait 0.25\n' >f.script
    LC_ALL=de_DE.UTF-8 "$VELMORA" --headless --script f.script --writable data --frame-times ft.txt \
      --trace trace.txt >out.txt 2>err.txt
    check "the run exits 0" [ $? -eq 0 ]
    check "46 frames, game times 1/60 s apart, wall times parse" frame_times_ok ft.txt 46
    "$VELMORA" --headless --script f.script --writable data --frame-times no/such/dir/ft.txt >out.txt 2>err.txt
    check "an uncreatable file exits 2" [ $? -eq 2 ]
    check "and says why" grep -q -- "--frame-times: cannot create no/such/dir/ft.txt" err.txt
    ;;

  surface-lost)
    # A recreated surface restores every GL object: the next frames look exactly as they would
    # have without the loss.
    printf 'wait 0.5\ntap 384 200\nsurface-lost\nwait 0.2\nshot x.png\n' >lost.script
    printf 'wait 0.5\ntap 384 200\nwait 0.2\nshot x.png\n' >kept.script
    "$VELMORA" --headless --script lost.script --seed 4 --shots lost --writable w1 >/dev/null 2>err.txt
    check "the run with a lost surface exits 0" [ $? -eq 0 ]
    "$VELMORA" --headless --script kept.script --seed 4 --shots kept --writable w2 >/dev/null 2>&1
    check "both write the picture" bash -c "[ -s lost/x.png ] && [ -s kept/x.png ]"
    check "the pictures are identical" cmp -s lost/x.png kept/x.png
    # A shot straight after the loss, before any frame: the restored scene is drawn for it, in
    # both drawing modes, not the new surface's blank picture.
    printf 'wait 0.5\ntap 384 200\nwait 0.2\nsurface-lost\nshot x.png\n' >at-once.script
    for mode in only-read every-frame; do
      extra=""; [ $mode = every-frame ] && extra=--draw-every-frame
      "$VELMORA" --headless --script at-once.script --seed 4 --shots at-once-$mode --writable w-$mode $extra \
        >/dev/null 2>&1
      check "a shot right after the loss ($mode) exits 0 and matches the kept surface" \
        cmp -s at-once-$mode/x.png kept/x.png
    done
    ;;

  demo-pictures)
    # The README's play command: the built-in demo headless, pictures into a folder.
    "$VELMORA" --headless --shots shots --trace shots/trace.txt --seed 1 --writable data >out.txt 2>err.txt
    check "the demo exits 0" [ $? -eq 0 ]
    n=$(ls shots/*.png 2>/dev/null | wc -l)
    check "it writes pictures ($n)" [ "$n" -ge 3 ]
    for f in shots/*.png; do check "$f is a PNG" is_png "$f"; done
    check "the pictures show something (not one colour)" "$PY" - shots <<'P'
import sys, glob
from PIL import Image
ok = True
for f in sorted(glob.glob(sys.argv[1] + "/*.png")):
    im = Image.open(f).convert("RGB")
    colours = im.getcolors(1 << 20)
    n = len(colours) if colours else 1 << 20
    print(f, im.size, n, "colours")
    ok = ok and n > 8 and im.size == (768, 1024)
sys.exit(0 if ok else 1)
P
    ;;

  game-walk)
    # With the game linked: the built-in tour from the splash through the three levels.
    "$VELMORA" --headless --shots shots --trace trace.txt --seed 1 --writable data --language en >out.txt 2>err.txt
    check "the walk exits 0" [ $? -eq 0 ]
    for s in SplashActivity Main_Screen Character_Selection LevelSelection Spa_View P3_MakeUp_View P4_DressUp; do
      check "it reaches $s" grep -qE "^[0-9.]+ scene $s$" trace.txt
    done
    for f in splash main-screen character-selection level-selection spa spa-foam makeup makeup-done dressup \
             dressup-dressed dressup-done dressup-shared; do
      check "$f.png is a PNG" is_png shots/$f.png
    done
    check "the dress-up photo is saved" grep -qE '^[0-9.]+ save "Image_Save.png" 768x1024 ok$' trace.txt
    check "and handed to the share sheet" grep -q 'SaveImageAndroidJNI (Ljava/lang/String;)V "Image_Save.png"' trace.txt
    check "no asset is missing" bash -c "! grep -q ' missing ' trace.txt"
    # The same taps land on the same buttons of a stretched 1080x1920 surface.
    "$VELMORA" --headless --shots tall --trace tall.txt --seed 1 --writable tall-data --language en \
      --surface 1080x1920 >/dev/null 2>&1
    check "on 1080x1920 it reaches P4_DressUp too" grep -qE "^[0-9.]+ scene P4_DressUp$" tall.txt
    check "and the same trace as on 768x1024" diff <(grep -v ' log "analytics' trace.txt | sed -E 's/ rss-kb=[0-9]+//') \
      <(grep -v ' log "analytics' tall.txt | sed -E 's/ rss-kb=[0-9]+//')
    check "its pictures are 1080x1920" "$PY" -c "from PIL import Image; import sys; sys.exit(Image.open('tall/dressup-done.png').size != (1080, 1920))"
    # The host's language reaches the launch (fr is id 19, ko 29), from the option or from LANG.
    printf 'wait 0.1\n' >short.script
    "$VELMORA" --headless --script short.script --trace fr.txt --writable fr --language fr >/dev/null 2>&1
    check "--language fr gives id 19" grep -q 'call_multilang (Ljava/lang/String;)V "19"' fr.txt
    LANG=ko_KR.UTF-8 LC_ALL= "$VELMORA" --headless --script short.script --trace ko.txt --writable ko >/dev/null 2>&1
    check "LANG=ko_KR gives id 29" grep -q 'call_multilang (Ljava/lang/String;)V "29"' ko.txt
    # The analytics endpoint override: the main screen's hit goes to it.
    "$VELMORA" --headless --script short.script --trace ga.txt --writable ga \
      --analytics-endpoint http://127.0.0.1:9/collect >/dev/null 2>&1
    check "--analytics-endpoint is where the hit goes" grep -q 'http GET http://127.0.0.1:9/collect?v=1&' ga.txt
    # `stats` counts a request in flight: a local server that accepts and never answers holds
    # the main screen's hit; the run still ends, without its reply. The server holds every
    # connection until it is killed. That the client does not wait for the transfers when it
    # shuts down is checked where their timeout can be set longer than the test may run
    # (services_http_tests); the limit here only turns a hang into a failure.
    "$PY" - >port.txt <<'P' &
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(4)
print(s.getsockname()[1], flush=True)
conns = []
while True:
    conns.append(s.accept()[0])
P
    server=$!
    # until the server listens (or has died, which the checks below then report)
    for i in $(seq 1 2400); do [ -s port.txt ] && break; kill -0 $server 2>/dev/null || break; sleep 0.1; done
    printf 'wait 0.5\nstats\n' >held.script
    timeout 240 "$VELMORA" --headless --script held.script --trace held.txt --writable held \
      --analytics-endpoint "http://127.0.0.1:$(cat port.txt)/collect" >/dev/null 2>&1
    rc=$?
    check "a held request ends nothing: exit 0 (got $rc)" [ $rc -eq 0 ]
    check "stats counts it in flight" grep -qE '^0.500 stats .* requests=1 ' held.txt
    check "and its reply was not waited for" bash -c "! grep -q ' http reply ' held.txt"
    kill $server 2>/dev/null
    wait $server 2>/dev/null
    # effects: the play button's sound is playing right after the tap
    printf 'wait 3\ntap 385 195\nstats\n' >fx.script
    "$VELMORA" --headless --script fx.script --trace fx.txt --writable fx >/dev/null 2>&1
    check "stats counts the playing effect" grep -qE '^3.017 stats .* effects=1 ' fx.txt
    ;;

  audio-out)
    # What would be heard, mixed on the game clock, written headless: the main screen's music
    # switched off (its button's sound ends), then the play button's sound at the traced time.
    printf 'wait 2.3\ntap 129 200\nwait 2\ntap 385 195\nwait 1\n' >v.script
    "$VELMORA" --headless --script v.script --trace v.txt --writable data --seed 1 --audio-out v.wav >out.txt 2>err.txt
    check "the run exits 0" [ $? -eq 0 ]
    check "the music was switched off" grep -qE '^2.300 music volume 0$' v.txt
    check "the play button's sound is traced" grep -qE '^[0-9.]+ effect play "PARTICLE 1.mp3" id=3$' v.txt
    check "the WAV holds the sound at the traced time, silence before" "$PY" - <<'P'
import array, math, re, sys, wave
t = None
for line in open("v.txt"):
    m = re.match(r'^([0-9.]+) effect play "PARTICLE 1.mp3"', line)
    if m:
        t = float(m.group(1))
w = wave.open("v.wav")
print("wav", w.getframerate(), "Hz", w.getnchannels(), "channels", w.getnframes(), "frames; effect at", t)
if t is None or (w.getframerate(), w.getnchannels(), w.getsampwidth()) != (44100, 2, 2):
    sys.exit(1)
a = array.array("h")
a.frombytes(w.readframes(w.getnframes()))
def rms(start, end):
    seg = a[2 * int(start * 44100):2 * int(end * 44100)]
    return math.sqrt(sum(x * x for x in seg) / max(1, len(seg)))
before, after = rms(t - 1.0, t), rms(t, t + 0.4)
end = float(open("v.txt").read().split("\n")[-2].split()[0])
print("rms before %.1f, after %.1f; trace ends at %.3f s, wav is %.3f s" % (before, after, end, w.getnframes() / 44100))
sys.exit(0 if before < 50 and after > 1000 and w.getnframes() >= round(end * 44100) else 1)
P
    "$VELMORA" --headless --script v.script --writable data --audio-out no/such/dir/v.wav >out.txt 2>err.txt
    check "an --audio-out file that cannot be created exits 2" [ $? -eq 2 ]
    check "and says why" grep -q -- "--audio-out: cannot create no/such/dir/v.wav" err.txt
    ;;

  no-sound-card)
    # A window run opens SDL's audio device; without a sound card the user sees one line, not
    # the ALSA library's probing noise, and the game plays on.
    printf 'wait 0.3\nstats\n' >s.script
    SDL_AUDIODRIVER= SDL_VIDEODRIVER=offscreen "$VELMORA" --script s.script --trace s.txt --writable data >out.txt 2>err.txt
    check "the window run exits 0" [ $? -eq 0 ]
    check "no ALSA library lines" bash -c "! grep -q 'ALSA lib' err.txt"
    check "at most one audio line" [ "$(grep -c 'audio' err.txt)" -le 1 ]
    if ! ls /dev/snd/pcm* >/dev/null 2>&1; then
      check "which says the game runs without sound" grep -q "audio: no sound device (.*); the game runs without sound" err.txt
    fi
    check "the game played" grep -qE '^0.300 stats ' s.txt
    ;;

  window)
    # A window under a virtual X server: the runner's own picture, and the X server's screenshot
    # of the window while it is up.
    command -v xvfb-run >/dev/null || { echo "xvfb-run missing"; exit 1; }
    printf 'wait 0.5\nshot window.png\nwait 6\n' >w.script
    xvfb-run -a -s "-screen 0 1024x1100x24" bash -c "
      '$VELMORA' --script w.script --shots pics --seed 2 --writable data --surface 600x800 --frame-times ft.txt >out.txt 2>err.txt &
      pid=\$!
      for i in \$(seq 1 100); do [ -e pics/window.png ] && break; sleep 0.1; done
      sleep 1
      '$PY' -c 'import os; from PIL import ImageGrab; ImageGrab.grab(xdisplay=os.environ[\"DISPLAY\"]).save(\"screen.png\")'
      wait \$pid
      echo \$? >rc.txt"
    check "the window run exits 0" [ "$(cat rc.txt 2>/dev/null)" = 0 ]
    check "its own shot is a PNG" is_png pics/window.png
    check "a frame-time line for each of its 390 frames" [ "$(grep -cE '^[0-9]+\.[0-9]{3} [0-9]+\.[0-9]{3}$' ft.txt)" = 390 ]
    check "the X screenshot shows the scene" "$PY" - <<'P'
import sys
from PIL import Image, ImageChops, ImageStat
own = Image.open("pics/window.png").convert("RGB")
screen = Image.open("screen.png").convert("RGB")
# The window is the one non-black area of the virtual screen: the 600x800 surface opens at the
# largest 3:4 size that fits the 1024x1100 screen (825x1100), and it shows the runner's own
# picture of the scene scaled (animations move a little in between).
box = screen.convert("L").point(lambda v: 255 if v > 8 else 0).getbbox()
print("own", own.size, "window on screen at", box)
if not box:
    sys.exit(1)
crop = screen.crop(box)
diff = ImageStat.Stat(ImageChops.difference(crop.resize(own.size), own)).mean
print("mean difference per channel", diff)
sys.exit(0 if own.size == (600, 800) and crop.size == (825, 1100) and max(diff) < 40 else 1)
P
    ;;

  window-fit)
    # The window on a 1366x768 screen: it opens whole, at the largest 3:4 size; resized, it shows
    # the whole picture scaled with bars, a click in a bar goes nowhere and a click on the play
    # button's scaled position starts the game. The trace goes to stdout (flushed every line),
    # so it can be read while the window is up.
    command -v xdotool >/dev/null || { echo "xdotool missing (scripts/setup installs it)"; exit 1; }
    printf 'wait 3\nshot main.png\n' >ref.script
    "$VELMORA" --headless --script ref.script --shots ref --seed 3 --writable refdata >/dev/null 2>&1
    check "the reference picture is drawn" is_png ref/main.png
    xvfb-run -a -s "-screen 0 1366x768x24" bash -c "
      '$VELMORA' --trace - --writable data --seed 3 >trace.txt 2>err.txt &
      pid=\$!
      wid=\$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmora\$' | head -1)
      sleep 3
      xdotool getwindowgeometry --shell \$wid >open.txt
      # 200x768: the picture is 200x266 at y 251; plain scaling would put the play button at
      # (100, 622), which is in the bottom bar now
      xdotool windowsize \$wid 200 768
      sleep 1
      xdotool mousemove --window \$wid 100 622 click 1
      sleep 2
      cp trace.txt bar.txt
      xdotool windowsize \$wid 600 800
      sleep 1
      xdotool getwindowgeometry --shell \$wid >resized.txt
      '$PY' -c 'import os; from PIL import ImageGrab; ImageGrab.grab(xdisplay=os.environ[\"DISPLAY\"]).save(\"screen.png\")'
      # design (385, 195) is view (385, 829) of the 768x1024 surface: (301, 648) in 600x800
      xdotool mousemove --window \$wid 301 648 click 1
      sleep 4
      kill -TERM \$pid
      wait \$pid
      echo \$? >rc.txt"
    cat open.txt resized.txt
    check "the window run ends with 0 on SIGTERM" [ "$(cat rc.txt 2>/dev/null)" = 0 ]
    check "it opens fully visible at the largest 3:4 size" "$PY" - <<'P'
import sys
g = dict(l.split("=") for l in open("open.txt").read().split())
x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
print("opened at", x, y, w, h)
sys.exit(0 if x >= 0 and y >= 0 and x + w <= 1366 and y + h <= 768 and h == 768 and abs(w * 4 - h * 3) <= 4 else 1)
P
    check "it can be resized" grep -qx "WIDTH=600" resized.txt
    check "the main screen was up before the bar click" grep -qE ' scene Main_Screen$' bar.txt
    check "a click in a bar goes nowhere" bash -c "! grep -qE ' scene Character_Selection$' bar.txt"
    check "the resized window shows the whole picture scaled" "$PY" - <<'P'
import sys
from PIL import Image, ImageChops, ImageStat
g = dict(l.split("=") for l in open("resized.txt").read().split())
x, y = int(g["X"]), int(g["Y"])
screen = Image.open("screen.png").convert("RGB")
ref = Image.open("ref/main.png").convert("RGB").resize((600, 800))
# the part of the window on the screen
visible = (x, y, min(x + 600, screen.width), min(y + 800, screen.height))
crop = screen.crop(visible)
diff = ImageStat.Stat(ImageChops.difference(crop, ref.crop((0, 0) + crop.size))).mean
print("window part", visible, "mean difference per channel", diff)
sys.exit(0 if max(diff) < 40 else 1)
P
    check "the click on the scaled play button leads to character selection" \
      grep -qE ' scene Character_Selection$' trace.txt
    ;;

  window-input)
    # Interactive play under a virtual X server: a mouse click is a tap, Escape the back key,
    # SIGTERM (SDL's quit event) ends the run cleanly with the trace complete.
    command -v xdotool >/dev/null || { echo "xdotool missing (scripts/setup installs it)"; exit 1; }
    # On a 1024x1024 screen the 768x1024 window fits exactly: window points are view points.
    xvfb-run -a -s "-screen 0 1024x1024x24" bash -c "
      '$VELMORA' --trace trace.txt --writable data --seed 3 >out.txt 2>err.txt &
      pid=\$!
      wid=\$(timeout 20 xdotool search --sync --name '^Velmora\$' | head -1)
      echo \"window \$wid\" >win.txt
      sleep 3
      # design (385, 195) is view (385, 829) on the 768x1024 window: the play button / demo button
      xdotool mousemove --window \$wid 385 829 click 1
      sleep 5
      xdotool mousemove --window \$wid 100 100 mousedown 1 mousemove --window \$wid 300 200 mouseup 1
      sleep 0.5
      xdotool key --window \$wid Escape
      sleep 3
      # focus away (to the root window) and back: background, then foreground
      root=\$(xdotool search --maxdepth 0 --name '' | head -1)
      xdotool windowfocus --sync \$wid
      sleep 0.3
      xdotool windowfocus \$root
      sleep 0.5
      xdotool windowfocus \$wid
      sleep 0.5
      kill -TERM \$pid
      wait \$pid
      echo \$? >rc.txt"
    cat win.txt
    check "the window run ends with 0 on SIGTERM" [ "$(cat rc.txt 2>/dev/null)" = 0 ]
    if grep -q "scene SplashActivity" trace.txt; then
      check "the click on play leads to character selection" grep -qE ' scene Character_Selection$' trace.txt
      check "Escape goes back to the main screen" bash -c "grep -E ' scene ' trace.txt | tail -1 | grep -q Main_Screen"
      check "focus loss pauses the music" grep -qE ' music pause$' trace.txt
      check "focus regained resumes it" grep -qE ' music resume$' trace.txt
    else
      check "the click is a tap on the demo button" grep -q 'log "demo button pressed 1"' trace.txt
      check "the drag arrives in design units" grep -q 'log "demo touch ended (300, 824)"' trace.txt
      check "Escape is the back key" grep -q 'log "demo back key"' trace.txt
      check "focus loss is background" grep -q 'log "demo background"' trace.txt
      check "focus regained is foreground" grep -q 'log "demo foreground"' trace.txt
    fi
    ;;

  window-wm)
    # The new user's setup: a 1366x768 screen managed by openbox. Once openbox has framed the
    # window (it reports the frame only after the window is shown), the whole frame is on the
    # screen. The --trace file is live: while the window is up it holds every finished frame
    # (the main screen, then the click on play), and a run killed outright keeps it, whole lines
    # only. Every wait polls its condition, with a generous bound.
    for tool in xdotool openbox xprop xwininfo; do
      command -v $tool >/dev/null || { echo "$tool missing (scripts/setup installs it)"; exit 1; }
    done
    cat >inner.sh <<'SH'
# poll N COMMAND...: up to N tries a tenth of a second apart until COMMAND succeeds.
poll() { local n=$1; shift; for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done; "$@"; }
has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
HOME=$PWD/home XDG_CONFIG_HOME=$PWD/home/config XDG_CACHE_HOME=$PWD/home/cache openbox --sm-disable >wm.txt 2>&1 &
wm=$!
poll 200 has_wm || echo "openbox did not start" >>problems.txt
"$VELMORA" --trace trace.txt --writable data --seed 3 >out.txt 2>err.txt &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
# The client area's place and size, and the frame openbox reports around it (left right top bottom).
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
  xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ','
}
fits() {
  geometry >geometry.txt
  read -r x y w h <<<"$(sed -n 1p geometry.txt)"
  read -r l r t b <<<"$(sed -n 2p geometry.txt)"
  [ -n "$t" ] && [ "$t" -gt 0 ] && [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] &&
    [ $((x + w + r)) -le 1366 ] && [ $((y + h + b)) -le 768 ]
}
poll 200 fits
cp geometry.txt fitted.txt
poll 200 grep -qE ' scene Main_Screen$' trace.txt && cp trace.txt up.txt
# The main screen takes touches from 1.5 s on, the frame its promotion button is shown in.
poll 300 grep -q 'velmora.showMore ' trace.txt
# The play button: design (385, 195) is view (385, 829) of the 768x1024 surface.
read -r x y w h <<<"$(sed -n 1p fitted.txt)"
xdotool mousemove --window "$wid" $((385 * w / 768)) $((829 * h / 1024)) click 1
poll 300 grep -qE ' scene Character_Selection$' trace.txt && cp trace.txt clicked.txt
kill -KILL $pid
wait $pid
kill -TERM $wm
SH
    VELMORA=$VELMORA xvfb-run -a -s "-screen 0 1366x768x24" bash inner.sh
    cat fitted.txt problems.txt 2>/dev/null
    check "openbox manages the screen" [ ! -e problems.txt ]
    check "the framed window fits the 1366x768 screen" "$PY" - <<'P'
import sys
(x, y, w, h), (l, r, t, b) = (list(map(int, line.split())) for line in open("fitted.txt").read().splitlines()[:2])
print("window", x, y, w, h, "frame", l, r, t, b)
# the whole frame on the screen, the window at the largest 3:4 size the frame leaves
ok = t > 0 and x - l >= 0 and y - t >= 0 and x + w + r <= 1366 and y + h + b <= 768
sys.exit(0 if ok and h == 768 - t - b and abs(w * 4 - h * 3) <= 4 else 1)
P
    check "the trace file shows the main screen while the window is up" grep -qE ' scene Main_Screen$' up.txt
    check "and the click on play, still while it is up" grep -qE ' scene Character_Selection$' clicked.txt
    check "a killed run keeps its trace" grep -qE ' scene Character_Selection$' trace.txt
    check "of whole lines" bash -c "[ -s trace.txt ] && [ -z \"\$(tail -c 1 trace.txt)\" ] && ! grep -vqE '^[0-9]+\.[0-9]{3} [a-z]' trace.txt"
    ;;

  assets-zip)
    # The kit packed into a zip archive plays the tour exactly as the folder does: the same
    # trace and the same pictures, byte for byte (and under --java-host, where the library
    # inside the JVM opens the archive itself).
    "$PY" "$VELMORA_SRC/assets/pack/pack_kit.py" --assets "$VELMORA_KIT" --out kit.zip >out.txt 2>err.txt
    check "the kit packs" [ $? -eq 0 ]
    # The pictures go in as the kit stores them, trimmed to what shows with their trIm chunk.
    check "the archive carries the kit's trimmed pictures unchanged" "$PY" - "$VELMORA_KIT" <<'P'
import os, sys, zipfile
kit = sys.argv[1]
with zipfile.ZipFile("kit.zip") as z:
    names = [n for n in z.namelist() if n.endswith(".png")]
    data = {n: z.read(n) for n in names}
same = all(data[n] == open(os.path.join(kit, n), "rb").read() for n in names)
trimmed = sum(1 for n in names if data[n][12:16] == b"IHDR" and data[n][37:41] == b"trIm")
print(len(names), "pictures,", trimmed, "trimmed")
sys.exit(0 if names and same and trimmed > 0 else 1)
P
    "$VELMORA" --headless --shots folder --trace folder.txt --seed 7 --writable w1 >out.txt 2>err.txt
    check "the tour from the folder exits 0" [ $? -eq 0 ]
    "$VELMORA" --headless --shots zip --trace zip.txt --seed 7 --writable w2 --assets kit.zip >out.txt 2>err.txt
    check "the tour from kit.zip exits 0" [ $? -eq 0 ]
    check "it reaches P4_DressUp" grep -qE "^[0-9.]+ scene P4_DressUp$" zip.txt
    check "no asset is missing" bash -c "! grep -q ' missing ' zip.txt"
    check "every picture decodes" bash -c "! grep -q 'does not decode' err.txt"
    check "the traces are identical" diff <(stable folder.txt) <(stable zip.txt)
    check "the same pictures were written" diff <(ls folder) <(ls zip)
    for f in folder/*.png; do
      check "$(basename "$f") is byte-identical" cmp "$f" "zip/$(basename "$f")"
    done
    if [ -n "${VELMORA_JAVA_HOST:-}" ]; then
      ASAN_OPTIONS=$JVM_ASAN "$VELMORA" --headless --java-host --shots jzip --trace jzip.txt --seed 7 --writable w3 --assets kit.zip \
        >out.txt 2>err.txt
      check "the tour from kit.zip under --java-host exits 0" [ $? -eq 0 ]
      check "every picture decodes under --java-host" bash -c "! grep -q 'does not decode' err.txt"
      # Java calls reach Java there (-> ok); everything else is the same.
      check "its trace is the folder's but for the Java results" \
        diff <(stable folder.txt | sed -E 's/ -> (ok|missing)$//') <(stable jzip.txt | sed -E 's/ -> (ok|missing)$//')
      for f in folder/*.png; do
        check "$(basename "$f") under --java-host is byte-identical" cmp "$f" "jzip/$(basename "$f")"
      done
    fi
    ;;

  assets-errors)
    # A kit that does not open stops the run at start with exit 2 and a message, before any
    # trace is written; a kit with entries naming files outside it plays and ignores them.
    printf 'wait 0.1\nstats\n' >short.script
    "$PY" - <<'P'
import zipfile
with zipfile.ZipFile("good.zip", "w") as z:
    z.writestr("Main_bg.png", b"not a picture")
    z.writestr("../outside.txt", b"x")
    z.writestr("/abs.txt", b"x")
data = open("good.zip", "rb").read()
open("cut.zip", "wb").write(data[: len(data) // 2])
open("tail-cut.zip", "wb").write(data[:-5])
open("garbage.zip", "wb").write(b"PK\x03\x04" + bytes(range(256)) * 4)
open("empty.zip", "wb").write(b"")
P
    mkdir -p folder
    while IFS='|' read -r what path message; do
      "$VELMORA" --headless --script short.script --trace trace.txt --writable data --assets "$path" >out.txt 2>err.txt
      rc=$?
      check "$what: exits 2 (got $rc)" [ $rc -eq 2 ]
      check "$what: says '$message'" grep -qF -- "$message" err.txt
      check "$what: plays nothing" [ ! -s trace.txt ]
      rm -f trace.txt
    done <<'T'
a zip cut in half|cut.zip|velmora: asset kit cut.zip is not a readable zip archive
a zip cut at its end|tail-cut.zip|velmora: asset kit tail-cut.zip is not a readable zip archive
garbage|garbage.zip|velmora: asset kit garbage.zip is not a readable zip archive
an empty file|empty.zip|velmora: asset kit empty.zip is not a readable zip archive
a missing path|nowhere.zip|velmora: asset kit nowhere.zip does not exist
a device|/dev/null|velmora: asset kit /dev/null is neither a folder nor a zip archive
T
    "$VELMORA" --headless --script short.script --trace trace.txt --writable data --assets good.zip >out.txt 2>err.txt
    check "a zip with entries outside the kit plays: exit 0" [ $? -eq 0 ]
    check "and warns about each of them" grep -qF 'entry "../outside.txt" names a file outside the kit; ignored' err.txt
    check "the absolute one too" grep -qF 'entry "/abs.txt" names a file outside the kit; ignored' err.txt
    check "a damaged picture in it is reported, not fatal" grep -q 'picture "Main_bg.png" does not decode' err.txt
    check "the stats line is there" grep -q '^0.100 stats ' trace.txt
    ;;

  *)
    echo "unknown case $CASE"
    exit 1
    ;;
esac

if [ $failures -gt 0 ]; then
  echo "--- stderr of the last run:"
  cat err.txt 2>/dev/null | tail -20
  exit 1
fi
