"""Sounds: voice lines spoken by espeak-ng, effects and the title music synthesised here,
all encoded to MP3 by lame (mono, 22.05 kHz, gapless Info tag, no ID3 tag, fixed seeds: same
bytes every run)."""
import array
import io
import math
import os
import random
import subprocess
import tempfile
import wave

RATE = 22050

# The words each voice line says (file name -> text), where the file name alone would be
# misread by the speech synthesiser.
SAY = {
    'velmora.mp3': 'Vel mora!',
    "IT'S TIME TO TAKE A SPA TREATMENT.mp3": "It's time to take a spa treatment!",
    'O NO MORE PIMPLES .mp3': 'Oh, no more pimples!',
    'WISH TO CHANGE THE COLOR LENCE .mp3': 'Wish to change the colour lens?',
    'SELECT THE NICE SHADE OF LIPSSTICK.mp3': 'Select a nice shade of lipstick!',
    'TIME TO SHAVE THE EYE BROWS .mp3': 'Time to shape the eyebrows!',
    'aw awesome .mp3': 'Aww, awesome!',
    'AHA I LOVE THIS .mp3': 'Aha, I love this!',
    'AHA NATURAL EYE MASK.mp3': 'Aha, natural eye mask!',
    'OH NO NO MORE BLACK HEADS.mp3': 'Oh, no more blackheads!',
    'OH NO MORE UNWANTED HAIR .mp3': 'Oh, no more unwanted hair!',
    'HEY I LOOK GORGEOUS.mp3': 'Hey, I look gorgeous!',
    'I AM SO GRATEFUL FOR THE WONDERFUL TREATMENT YOU GAVE.mp3': 'I am so grateful for the wonderful treatment you gave!',
}
DRESS_VOCAL = {1: 'Pick a pretty handbag!', 2: 'Bracelets!', 3: 'Choose a lovely gown!', 4: 'Earrings!',
               5: 'Belts!', 6: 'Hair styles!', 7: 'Something for your hair!', 8: 'Necklaces!',
               9: 'Shoes!'}

EFFECTS = ['Other button.mp3', 'Tap button.mp3', 'PARTICLE.mp3', 'PARTICLE 1.mp3', 'SPARKLE 1.mp3',
           'SPARKLE 2.mp3', 'SPARKLE 3.mp3', 'SPARKLE 4.mp3', 'SPARKLE 5.mp3', 'soap rub.mp3',
           'All mask use.mp3', 'towel RUB.mp3', 'Shower.mp3', 'laser.mp3', 'pimple remove.mp3',
           'pimple bud remove.mp3', 'Cucumber put.mp3', 'Cucumber pick out.mp3', 'eyebrow hair pick.mp3',
           'tape apply.mp3']


def voice_names():
    import manifest
    here = os.path.dirname(os.path.abspath(__file__))
    return [n for g, n in manifest.parse(os.path.join(here, '..', 'manifest.txt')) if g == 'voice']


def jobs():
    names = voice_names()
    j = []
    for i in range(0, len(names), 6):
        j.append(('voices', (tuple(names[i:i + 6]),), names[i:i + 6], 1.5))
    j.append(('music', (), ['main screen.mp3'], 4))
    for i in range(0, len(EFFECTS), 5):
        j.append(('effects', (tuple(EFFECTS[i:i + 5]),), EFFECTS[i:i + 5], 1))
    return j


def words(name):
    if name in SAY:
        return SAY[name]
    if name.startswith('DressUpVocal_'):
        return DRESS_VOCAL[int(name[len('DressUpVocal_'):-4])]
    text = name[:-4].strip().lower()
    return text[0].upper() + text[1:] + '!'


def lame(wav_bytes, bitrate=56):
    """MP3 of a WAV, encoded from a file to a file: only then does lame go back and fill in the
    Info tag (its first frame) with the encoder delay and padding, which the engine's gapless
    decoder reads to drop the ~1,100 samples of silence lame adds at the start and the padding at
    the end. Through a pipe the tag is never written and every sound starts ~50 ms late. The tag
    does not fit in a 48 kbps frame at 22.05 kHz (156 bytes), so nothing is encoded below 56."""
    assert bitrate >= 56, 'the Info tag needs a frame of 56 kbps or more at 22.05 kHz'
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, 'in.wav'), os.path.join(d, 'out.mp3')
        with open(src, 'wb') as f:
            f.write(wav_bytes)
        subprocess.run(['lame', '--quiet', '-m', 'm', '-b', str(bitrate), '--resample', '22.05',
                        '--noreplaygain', '--id3v2-only', '--tc', '', src, dst], check=True)
        with open(dst, 'rb') as f:
            data = f.read()
    # lame writes an (empty) ID3v2 tag with --tc ''; drop any ID3 tag so only audio frames remain
    if data[:3] == b'ID3':
        size = ((data[6] & 0x7f) << 21) | ((data[7] & 0x7f) << 14) | ((data[8] & 0x7f) << 7) | (data[9] & 0x7f)
        data = data[10 + size:]
    if b'Info' not in data[:64] and b'Xing' not in data[:64]:
        raise RuntimeError('lame wrote no Info tag: the sound would not decode gapless')
    return data


def speak(text):
    p = subprocess.run(['espeak-ng', '-v', 'en-us+f3', '-s', '175', '-p', '62', '-a', '160', '--stdout', text],
                       stdout=subprocess.PIPE, check=True)
    return p.stdout


def trim_leading_silence(wav_bytes, floor=32):
    """The WAV without the silence before its first sample louder than `floor` (about -60 dBFS).
    espeak-ng starts a line with a stop consonant ("Time to ...") with up to ~50 ms of digital
    silence (the closure), which would make the line sound late after its cue. The header
    espeak-ng writes to a pipe claims an unknown length; the WAV returned has the real one."""
    with wave.open(io.BytesIO(wav_bytes)) as r:
        params = r.getparams()
        pcm = array.array('h')
        pcm.frombytes(r.readframes(r.getnframes()))
    if params.sampwidth != 2 or params.nchannels != 1:
        raise ValueError('espeak-ng output is not 16-bit mono')
    start = next((i for i, v in enumerate(pcm) if abs(v) > floor), len(pcm))
    buf = io.BytesIO()
    with wave.open(buf, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(params.framerate)
        w.writeframes(pcm[start:].tobytes())
    return buf.getvalue()


def voices(names):
    return {n: lame(trim_leading_silence(speak(words(n))), 56) for n in names}


def to_wav(samples, peak_level=0.85):
    buf = io.BytesIO()
    w = wave.open(buf, 'wb')
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    # normalised to a fixed peak: effects and music sit at known levels under the voices
    peak = max(1e-9, max(abs(v) for v in samples))
    k = peak_level * 32767 / peak
    w.writeframes(array.array('h', (int(max(-32767, min(32767, v * k))) for v in samples)).tobytes())
    w.close()
    return buf.getvalue()


def env(i, n, attack=0.01, release=0.3):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (n - i) / (release * RATE)) if release > 0 else 1.0
    return a * r


def tone(freqs, dur, vol=0.5, attack=0.005, decay=4.0, harmonics=(1.0, 0.3, 0.1), sweep=0.0):
    n = int(dur * RATE)
    out = [0.0] * n
    for f0 in freqs:
        ph = 0.0
        for i in range(n):
            t = i / RATE
            f = f0 * (1 + sweep * t / dur)
            ph += 2 * math.pi * f / RATE
            s = 0.0
            for h, amp in enumerate(harmonics, 1):
                s += amp * math.sin(ph * h)
            out[i] += vol * s * min(1.0, t / attack) * math.exp(-decay * t)
    return out


def noise(dur, seed, vol=0.5, lp=0.2, shape=None):
    rng = random.Random(seed)
    n = int(dur * RATE)
    out = []
    y = 0.0
    for i in range(n):
        y += lp * (rng.uniform(-1, 1) - y)
        e = shape(i / n) if shape else 1.0
        out.append(vol * y * e)
    return out


def mixdown(*parts, offsets=None):
    offsets = offsets or [0.0] * len(parts)
    n = max(int(o * RATE) + len(p) for p, o in zip(parts, offsets))
    out = [0.0] * n
    for p, o in zip(parts, offsets):
        s = int(o * RATE)
        for i, v in enumerate(p):
            out[s + i] += v
    return out


def chime(notes, step, dur=0.5, vol=0.4, decay=6.0):
    return mixdown(*[tone([f], dur, vol, decay=decay, harmonics=(1.0, 0.4, 0.15, 0.05)) for f in notes],
                   offsets=[i * step for i in range(len(notes))])


def effect(name):
    if name == 'Other button.mp3':
        return tone([880], 0.12, 0.6, decay=30, sweep=-0.3)
    if name == 'Tap button.mp3':
        return tone([660], 0.09, 0.6, decay=40, harmonics=(1.0, 0.2))
    if name == 'PARTICLE.mp3':
        return chime([523, 659, 784, 1047, 1319], 0.09, dur=0.9, decay=3.5)
    if name == 'PARTICLE 1.mp3':
        return mixdown(chime([1047, 1319, 1568], 0.05, dur=0.5), noise(0.4, 1, 0.12, 0.9, lambda t: (1 - t) ** 2))
    if name.startswith('SPARKLE'):
        k = int(name.split()[1][0])
        base = [784, 880, 988, 1047, 1175][k - 1]
        return chime([base * r for r in (1, 1.25, 1.5, 2)][: 2 + k % 3], 0.06, dur=0.45, decay=7)
    if name == 'soap rub.mp3':
        return noise(0.7, 2, 0.6, 0.15, lambda t: 0.5 + 0.5 * math.sin(t * 6 * math.pi) ** 2)
    if name == 'All mask use.mp3':
        return noise(0.7, 3, 0.6, 0.08, lambda t: 0.4 + 0.6 * abs(math.sin(t * 4 * math.pi)))
    if name == 'towel RUB.mp3':
        return noise(0.6, 4, 0.5, 0.3, lambda t: 0.3 + 0.7 * abs(math.sin(t * 5 * math.pi)))
    if name == 'Shower.mp3':
        return noise(2.0, 5, 0.5, 0.6, lambda t: 1.0)
    if name == 'laser.mp3':
        return tone([220, 331], 1.5, 0.3, decay=0.0, harmonics=(1.0, 0.5, 0.3, 0.2))
    if name == 'pimple remove.mp3':
        return tone([300], 0.15, 0.8, decay=25, sweep=1.2)
    if name == 'pimple bud remove.mp3':
        return tone([500], 0.12, 0.7, decay=30, sweep=0.8)
    if name == 'Cucumber put.mp3':
        return mixdown(tone([180], 0.2, 0.8, decay=20, sweep=-0.4), noise(0.1, 6, 0.2, 0.5, lambda t: 1 - t))
    if name == 'Cucumber pick out.mp3':
        return mixdown(noise(0.35, 7, 0.4, 0.4, lambda t: math.sin(t * math.pi)), tone([300], 0.35, 0.3, decay=6, sweep=1.0))
    if name == 'eyebrow hair pick.mp3':
        return tone([1400], 0.06, 0.6, decay=60)
    if name == 'tape apply.mp3':
        return noise(0.35, 8, 0.7, 0.9, lambda t: (1 - t) * (0.5 + 0.5 * math.sin(t * 40)))
    raise KeyError(name)


def effects(names):
    return {n: lame(to_wav(effect(n), LEVEL.get(n, 0.75)), 64) for n in names}


# Noisy and looping effects are dense: a lower peak keeps them as loud as the clicks.
LEVEL = {'Shower.mp3': 0.4, 'soap rub.mp3': 0.5, 'All mask use.mp3': 0.5, 'towel RUB.mp3': 0.5,
         'tape apply.mp3': 0.55, 'laser.mp3': 0.45}


def music():
    """24 s loop in C major at 120 bpm: pad chords, bass, a pentatonic melody and soft bells.
    Every note that rings past the end wraps round to the start, so the loop has no seam."""
    bar = 2.0
    prog = [(261.6, 329.6, 392.0), (220.0, 261.6, 329.6), (174.6, 220.0, 261.6), (196.0, 246.9, 293.7)]
    n = int(24 * RATE)
    out = [0.0] * n
    rng = random.Random(77)
    scale = [523.3, 587.3, 659.3, 784.0, 880.0, 1046.5]

    def add(start, length, f, amp, attack, decay, release=0.0, h2=0.2):
        w = 2 * math.pi * f / RATE
        for i in range(length):
            e = min(1.0, i / max(1, attack)) * (math.exp(-i / decay) if decay else 1.0)
            if release and i > length - release:
                e *= (length - i) / release
            out[(start + i) % n] += amp * e * (math.sin(w * i) + h2 * math.sin(2 * w * i))

    for b in range(12):
        chord = prog[b % 4]
        s0 = int(b * bar * RATE)
        L = int((bar + 0.35) * RATE)  # pads overlap into the next bar and cross-fade
        for f in chord:
            add(s0, L, f, 0.07, int(0.12 * RATE), 0, int(0.4 * RATE))
        for beat in range(4):
            add(s0 + int(beat * 0.5 * RATE), int(0.45 * RATE), chord[0] / 2, 0.16, 40, 0.18 * RATE, h2=0.0)
        for k in range(8):
            if rng.random() < 0.25:
                continue
            f = rng.choice(scale[:4] if k % 2 else [c * 2 for c in chord])
            add(s0 + int(k * 0.25 * RATE), int(0.3 * RATE), f, 0.11, 30, 0.09 * RATE, h2=0.3)
        if b % 2 == 1:
            add(s0 + int(1.75 * RATE), int(0.8 * RATE), chord[2] * 4, 0.04, 20, 0.25 * RATE, h2=0.0)
    # Peak 0.25 (about -26 dBFS RMS): 8 dB or more under every voice line (about -17 dBFS RMS), so
    # a line is always heard clearly over the music.
    return {'main screen.mp3': lame(to_wav(out, 0.25), 64)}
