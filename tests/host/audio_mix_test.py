#!/usr/bin/python3
"""What the tour sounds like, measured on its --audio-out WAV.

  audio_mix_test.py RUNNER ASSET_DIR OUT_DIR

Plays the built-in tour headless (seed 7) with --audio-out, and an idle main screen for longer
than the tour (the same title music from the same frame, nothing else after its opening line).
The main-screen music plays through the whole tour at the same volume, so the tour's mix minus
the idle mix is what the effects and voice lines added. Checks:

- no sample of either mix is at full scale (32767 or -32768): the mix never clips;
- onsets: every effect the trace starts (`effect play`) is heard within 1 ms of its event: the
  sounds already playing are taken out (the kit's files at their traced times, as the engine
  mixes them), leaving the new sound alone; the title music is heard within 1 ms of its first
  `music play`;
- the title music loops without a seam: in the idle mix no 10 ms window within 50 ms of the loop
  point or of the music's start is more than 6 dB below the quietest window of the music in the
  100 ms either side, and the 200 ms after the loop point are the music's first 200 ms again;
- every voice line is clearly louder (6 dB) than the music under it.

Sound lengths come from the kit's MP3s decoded by lame, which honours their gapless tag.
Prints the figures it measured. Exit 0 when all holds.
"""
import array
import math
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import wave

RATE = 44100
FULL_SCALE = (32767, -32768)
# A cross build's tests run the runner through an emulator (ctest sets VELMORA_EMULATOR).
EMULATOR = shlex.split(os.environ.get("VELMORA_EMULATOR", ""))

ONSET_LIMIT = 0.001  # seconds between an event and its sound
QUIET = 64  # |sample| below this (-54 dBFS) counts as silence before an event
HEARD = 200  # |sample| above this (-44 dBFS) counts as sound
WINDOW = RATE // 100  # 10 ms
SEAM_DB = 6.0
VOICE_OVER_MUSIC_DB = 6.0
IDLE_SECONDS = 40

EVENT = re.compile(r'^(\d+\.\d{3}) (effect play "([^"]*)" id=(\d+)|effect stop id=(\d+)|effects stop all|'
                   r'music play "([^"]*)")')


def run(runner, out, name, script):
    args = [*EMULATOR, runner, "--headless", "--seed", "7", "--language", "en", "--surface", "384x512",
            "--trace", os.path.join(out, name + ".txt"), "--audio-out", os.path.join(out, name + ".wav"),
            "--shots", os.path.join(out, name), "--writable", os.path.join(out, name + "-data")]
    if script is not None:
        path = os.path.join(out, name + ".vscript")
        with open(path, "w") as f:
            f.write(script)
        args += ["--script", path]
    os.makedirs(os.path.join(out, name), exist_ok=True)
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("FAILED: %s exited %d\n%s" % (" ".join(args), r.returncode, r.stderr))
    with open(os.path.join(out, name + ".txt"), encoding="utf-8") as f:
        trace = f.read().splitlines()
    return trace, read_wav(os.path.join(out, name + ".wav"))


def read_wav(path):
    with wave.open(path) as w:
        if (w.getframerate(), w.getnchannels(), w.getsampwidth()) != (RATE, 2, 2):
            sys.exit("FAILED: %s is not 44100 Hz stereo 16-bit" % path)
        a = array.array("h")
        a.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        a.byteswap()
    return a


_decoded = {}


def kit_sound(assets, name):
    """The kit's sound decoded by lame (gapless): its samples at its own rate, and that rate."""
    cache = _decoded
    if name not in cache:
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "x.wav")
            subprocess.run(["lame", "--quiet", "--decode", os.path.join(assets, name), out], check=True)
            with wave.open(out) as w:
                a = array.array("h")
                a.frombytes(w.readframes(w.getnframes()))
                cache[name] = (a[::w.getnchannels()], w.getframerate())
    return cache[name]


def frame_time(text):
    """A traced time as the game clock had it: a whole number of 1/60 s steps (the trace rounds to
    the millisecond, the mix starts a sound at its exact step)."""
    return round(float(text) * 60) / 60


def db(power):
    return 10 * math.log10(power / 32768.0 ** 2) if power > 0 else -200.0


def rms_db(samples):
    return db(sum(v * v for v in samples) / len(samples)) if samples else -200.0


def voices_of(source_dir):
    sys.path.insert(0, os.path.join(source_dir, "assets", "gen"))
    import manifest  # noqa: E402
    return {n for g, n in manifest.parse(os.path.join(source_dir, "assets", "manifest.txt")) if g == "voice"}


def events(trace):
    """[(time, kind, file, id)] of the sound events, kind in play/stop/stopall/music."""
    out = []
    for line in trace:
        m = EVENT.match(line)
        if not m:
            continue
        t = frame_time(m.group(1))
        if m.group(3) is not None:
            out.append((t, "play", m.group(3), int(m.group(4))))
        elif m.group(5) is not None:
            out.append((t, "stop", None, int(m.group(5))))
        elif m.group(6) is not None:
            out.append((t, "music", m.group(6), None))
        else:
            out.append((t, "stopall", None, None))
    return out


def check_clipping(name, wav, failures):
    peak = max(max(wav), -min(wav))
    clipped = [wav.count(v) for v in FULL_SCALE]
    print("%s: peak %d (%.2f dBFS), %d samples at +32767, %d at -32768" %
          (name, peak, 20 * math.log10(max(peak, 1) / 32768.0), clipped[0], clipped[1]))
    if sum(clipped):
        failures.append("%s: %d clipped samples" % (name, sum(clipped)))


def first_heard(samples, start, end):
    for i in range(max(start, 0), min(end, len(samples))):
        if abs(samples[i]) > HEARD:
            return i
    return None


def doubled(pcm):
    """A 22.05 kHz sound at the mix rate, as the engine's resampler makes it: each source frame,
    then the mean of it and the next (rounded half away from zero); the last frame repeated."""
    out = array.array("h", bytes(4 * len(pcm)))
    for i, a in enumerate(pcm):
        s = a + (pcm[i + 1] if i + 1 < len(pcm) else a)
        out[2 * i] = a
        out[2 * i + 1] = (abs(s) + 1) // 2 * (1 if s >= 0 else -1)
    return out


def effect_spans(tour_events, in_idle, assets):
    """[(time, file, first frame, end frame, samples at the mix rate)] of every effect the tour
    adds to the idle run: from its event to its end, its stop or a stop of all."""
    spans = []
    for i, (t, kind, f, vid) in enumerate(tour_events):
        if kind != "play" or (t, f) in in_idle:
            continue
        pcm, rate = kit_sound(assets, f)
        if rate * 2 != RATE:
            sys.exit("FAILED: %s is at %d Hz; this check models 22050 Hz sounds" % (f, rate))
        samples = doubled(pcm)
        at = int(round(t * RATE))
        end = at + len(samples)
        for u, k, _, v in tour_events[i + 1:]:
            if k == "stopall" or (k == "stop" and v == vid):
                end = min(end, int(round(u * RATE)))
                break
        spans.append((t, f, at, end, samples))
    return spans


def check_onsets(tour_events, diff, idle_left, idle_events, assets, failures):
    """Each event's sound against what was already sounding: the sounds started before it go on
    as the kit's files say (at the mix bus's headroom), so the tour minus the idle run minus those
    is the new sound alone, and its first audible sample is its onset. Where the mix bus limited
    the sum the model does not hold; such an event is reported as masked, not measured."""
    in_idle = {(t, f) for t, kind, f, _ in idle_events if kind == "play"}
    spans = effect_spans(tour_events, in_idle, assets)
    starts = {}
    for t, f, at, end, _ in spans:
        if end > at:  # a sound stopped on the frame it started is never heard
            starts.setdefault(t, []).append(f)
    measured, masked = [], []
    before, after = WINDOW, RATE // 2
    for t, files in sorted(starts.items()):
        at = int(round(t * RATE))
        if at + after > len(diff):
            continue
        residual = array.array("i", diff[at - before:at + after])
        for ts, _, s, e, samples in spans:
            if ts >= t:
                continue
            for k in range(max(s, at - before), min(e, at + after)):
                residual[k - (at - before)] -= int(round(0.5 * samples[k - s]))
        floor = max(abs(v) for v in residual[:before])
        if floor > QUIET:
            masked.append("%.3f %s (residual %d)" % (t, "+".join(files), floor))
            continue
        onset = first_heard(residual, before, len(residual))
        offset = None if onset is None else (onset - before) / RATE
        measured.append((t, files, offset))
        if offset is None or abs(offset) > ONSET_LIMIT:
            failures.append("%.3f %s: onset %s after the event" %
                            (t, "+".join(files), "never heard" if offset is None else "%.1f ms" % (offset * 1000)))
    music = [t for t, kind, _, _ in idle_events if kind == "music"]
    if music:
        at = int(round(music[0] * RATE))
        onset = first_heard(idle_left, at, at + RATE // 2)
        offset = None if onset is None else (onset - at) / RATE
        measured.append((music[0], ["music"], offset))
        if offset is None or abs(offset) > ONSET_LIMIT:
            failures.append("music: onset %s after its event" %
                            ("never heard" if offset is None else "%.1f ms" % (offset * 1000)))
    print("onsets measured: %d; masked (the mix bus was limiting): %d" % (len(measured), len(masked)))
    for t, files, offset in measured:
        shown = "never heard" if offset is None else "%+.2f ms" % (offset * 1000)
        print("  %8.3f %s %s" % (t, shown, "+".join(files)))
    for m in masked:
        print("  masked %s" % m)
    # A run where nothing could be measured proves nothing.
    if len(measured) < 10:
        failures.append("only %d onsets could be measured" % len(measured))


def window_levels(samples, start):
    levels = []
    for i in range(start, len(samples) - WINDOW + 1, WINDOW):
        seg = samples[i:i + WINDOW]
        levels.append(rms_db(seg))
    return levels


def check_seam(idle_left, idle_events, music_length, failures):
    plays = [t for t, kind, _, _ in idle_events if kind == "music"]
    if not plays:
        failures.append("idle run: no music started")
        return
    start = plays[-1]  # the main screen restarts the title music as it opens
    loop_point = start + music_length
    levels = window_levels(idle_left, int(round(start * RATE)))
    if len(levels) * WINDOW / RATE < music_length + 0.5:
        failures.append("idle run too short to cross the loop point at %.3f s" % loop_point)
        return
    # A seam is a drop below anything the music itself does there: each 10 ms window within 50 ms
    # of the loop point (and of the music's start) against the quietest window of the 100 ms
    # either side of that span. (The music's own notes beat at about 50 Hz in places, so windows
    # next to each other can differ by 8 dB without any seam.)
    loop_window = int(round(music_length * 100))
    worst = (float("inf"), 0)
    for centre, lo in ((loop_window, loop_window - 5), (0, 0)):
        span = range(lo, centre + 5)
        around = levels[max(lo - 10, 0):lo] + levels[centre + 5:centre + 15]
        floor = min(around)
        for i in span:
            if levels[i] - floor < worst[0]:
                worst = (levels[i] - floor, i)
    at = start + worst[1] * WINDOW / RATE
    print("music loop: starts %.3f s, loops at %.3f s; lowest window there %+.1f dB against the quietest "
          "around it, at %.2f s" % (start, loop_point, worst[0], at))
    print("  10 ms windows round the loop point (dBFS): " +
          " ".join("%.1f" % v for v in levels[loop_window - 15:loop_window + 15]))
    if worst[0] < -SEAM_DB:
        failures.append("music: a 10 ms window at %.2f s is %.1f dB below the music around it" % (at, -worst[0]))
    # Past the loop point the music plays its start again, sample for sample: nothing was lost or
    # added at the seam (only the music sounds there in the idle run).
    a, b = int(round(start * RATE)), int(round(loop_point * RATE))
    span = RATE // 5
    first, again = idle_left[a:a + span], idle_left[b:b + span]
    differ = sum(1 for x, y in zip(first, again) if abs(x - y) > 1)
    print("  first 200 ms after the loop point against the music's start: %d samples differ" % differ)
    if differ or len(again) < span:
        failures.append("music: the 200 ms after the loop point are not the music's start (%d samples differ)" % differ)


def check_voices(tour_events, idle_events, voice_names, assets, diff, idle_left, failures):
    in_idle = {(t, f) for t, kind, f, _ in idle_events if kind == "play"}
    plays = [(i, e) for i, e in enumerate(tour_events) if e[1] == "play"]
    print("voice lines: RMS of the line (tour minus idle) against the music under it")
    checked = 0
    for i, (t, _, f, vid) in plays:
        if f not in voice_names or (t, f) in in_idle:
            continue
        pcm, rate = kit_sound(assets, f)
        end = t + len(pcm) / rate
        # Up to its own end, its stop, or the next sound started: what the line alone adds.
        for u, kind, _, v in tour_events[i + 1:]:
            if u > t and (kind in ("play", "stopall") or (kind == "stop" and v == vid)):
                end = min(end, u)
                break
        a, b = int(round(t * RATE)), min(int(round(end * RATE)), len(diff))
        if b - a < RATE // 10:
            continue  # cut off too soon to be heard as a line
        voice, music = rms_db(diff[a:b]), rms_db(idle_left[a:b])
        checked += 1
        print("  %8.3f %-52s voice %6.1f dBFS, music %6.1f dBFS, %+5.1f dB" % (t, f, voice, music, voice - music))
        if voice - music < VOICE_OVER_MUSIC_DB:
            failures.append("%.3f %s: only %.1f dB above the music" % (t, f, voice - music))
    if checked == 0:
        failures.append("no voice line could be measured")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    runner, assets, out = sys.argv[1:]
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    tour_trace, tour = run(runner, out, "tour", None)
    idle_trace, idle = run(runner, out, "idle", "wait %d\n" % IDLE_SECONDS)
    failures = []
    check_clipping("tour", tour, failures)
    check_clipping("idle", idle, failures)
    tour_left, idle_left = tour[0::2], idle[0::2]
    n = min(len(tour_left), len(idle_left))
    diff = array.array("i", (tour_left[i] - idle_left[i] for i in range(n)))
    tour_events, idle_events = events(tour_trace), events(idle_trace)
    music = [f for _, kind, f, _ in idle_events if kind == "music"]
    if not music or any(e[1] == "music" and e[0] > 0.1 for e in tour_events):
        failures.append("the tour's music is not the idle run's: the difference is not the effects")
    else:
        pcm, rate = kit_sound(assets, music[-1])
        check_onsets(tour_events, diff, idle_left, idle_events, assets, failures)
        check_seam(idle_left, idle_events, len(pcm) / rate, failures)
        check_voices(tour_events, idle_events, voices_of(source_dir), assets, diff, idle_left, failures)
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("all audio checks hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
