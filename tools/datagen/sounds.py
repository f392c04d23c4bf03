"""Sound effects and music loops, synthesised: 22,050 Hz, 16-bit mono PCM.

Music is rendered into a circular buffer (a note's tail wraps into the start), so each
loop joins its start without a click."""
import math
import struct
from common import Rng, _SIN, _SIN_N

RATE = 22050
MASK = _SIN_N - 1


def note_hz(n):
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


def wav(samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE"
            + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def to_pcm(buf, peak):
    m = max(1e-9, max(abs(v) for v in buf))
    g = peak * 32767.0 / m
    return [int(round(v * g)) for v in buf]


def osc(buf, start, dur, f0, f1=None, amp=1.0, harm=(1.0,), attack=0.005, release=0.05, wrap=False, vib=0.0):
    """Adds a tone with a pitch glide from f0 to f1, a linear attack and release and an
    optional vibrato; harmonics given as amplitudes of 1f, 2f, ..."""
    n = int(dur * RATE)
    L = len(buf)
    f1 = f0 if f1 is None else f1
    ph = 0.0
    a_n = max(1, int(attack * RATE))
    r_n = max(1, int(release * RATE))
    sin = _SIN
    s0 = int(start * RATE)
    for i in range(n):
        t = i / n
        f = f0 + (f1 - f0) * t
        if vib:
            f *= 1.0 + vib * sin[int(i * 6.0 / RATE * _SIN_N) & MASK]
        ph += f / RATE
        e = amp
        if i < a_n:
            e *= i / a_n
        if i > n - r_n:
            e *= (n - i) / r_n
        v = 0.0
        for k, h in enumerate(harm):
            if h:
                v += h * sin[int(ph * (k + 1) * _SIN_N) & MASK]
        j = s0 + i
        if wrap:
            buf[j % L] += v * e
        elif j < L:
            buf[j] += v * e


def noise(buf, start, dur, amp, rng, decay=30.0, hp=False, wrap=False):
    n = int(dur * RATE)
    L = len(buf)
    s0 = int(start * RATE)
    prev = 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        v = x - prev if hp else x
        prev = x
        e = amp * math.exp(-decay * i / RATE)
        j = s0 + i
        if wrap:
            buf[j % L] += v * e
        elif j < L:
            buf[j] += v * e


def kick(buf, start, amp=1.0):
    osc(buf, start, 0.16, 130.0, 42.0, amp, attack=0.001, release=0.1, wrap=True)


def snare(buf, start, rng, amp=0.6):
    noise(buf, start, 0.16, amp, rng, decay=28.0, wrap=True)
    osc(buf, start, 0.08, 200.0, 160.0, amp * 0.5, attack=0.001, release=0.06, wrap=True)


def hat(buf, start, rng, amp=0.25):
    noise(buf, start, 0.04, amp, rng, decay=90.0, hp=True, wrap=True)


# ---------------------------------------------------------------- effects
def effect(length, fn, peak=0.5):
    buf = [0.0] * int(length * RATE)
    fn(buf)
    return wav(to_pcm(buf, peak))


def fx_step(buf):
    osc(buf, 0.0, 0.12, 520.0, 230.0, 1.0, harm=(1.0, 0.3), attack=0.002, release=0.08)
    noise(buf, 0.0, 0.03, 0.25, Rng(1), decay=120.0)


def fx_pickup(buf):
    osc(buf, 0.0, 0.18, 420.0, 980.0, 1.0, harm=(1.0, 0.0, 0.3), attack=0.003, release=0.06)


def fx_putdown(buf):
    osc(buf, 0.0, 0.18, 980.0, 380.0, 1.0, harm=(1.0, 0.0, 0.3), attack=0.003, release=0.06)


def fx_dock(buf):
    osc(buf, 0.0, 0.3, 240.0, 150.0, 1.0, harm=(1.0, 0.5, 0.2), attack=0.002, release=0.15, vib=0.08)


def fx_correct(buf):
    for k, n in enumerate((72, 76, 79, 84)):
        osc(buf, k * 0.07, 0.42 - k * 0.07, note_hz(n), None, 0.6, harm=(1.0, 0.2, 0.1), attack=0.003, release=0.2)


def fx_jump(buf):
    osc(buf, 0.0, 0.22, 220.0, 760.0, 1.0, harm=(1.0, 0.25), attack=0.003, release=0.08)


def fx_beep(buf):
    osc(buf, 0.0, 0.25, 880.0, None, 1.0, harm=(1.0, 0.0, 0.33, 0.0, 0.2), attack=0.002, release=0.08)


def fx_ok(buf):
    osc(buf, 0.0, 0.15, note_hz(76), None, 0.8, harm=(1.0, 0.3), release=0.05)
    osc(buf, 0.15, 0.25, note_hz(83), None, 0.8, harm=(1.0, 0.3), release=0.15)


def fx_sweep(buf):
    for d in (0.0, 0.004, -0.004):
        osc(buf, 0.0, 1.0, 180.0 * (1 + d), 1500.0 * (1 + d), 0.5, harm=(1.0, 0.5, 0.33, 0.25), attack=0.05,
            release=0.45)


def fx_cursor(buf):
    osc(buf, 0.0, 0.07, 1250.0, 1100.0, 1.0, harm=(1.0, 0.0, 0.2), attack=0.001, release=0.04)


def fx_decide(buf):
    osc(buf, 0.0, 0.1, note_hz(79), None, 0.8, harm=(1.0, 0.3, 0.15), release=0.03)
    osc(buf, 0.09, 0.22, note_hz(86), None, 0.8, harm=(1.0, 0.3, 0.15), release=0.15)


def fx_lr(buf):
    osc(buf, 0.0, 0.09, 900.0, 1000.0, 1.0, harm=(1.0, 0.3), attack=0.001, release=0.05)


# ---------------------------------------------------------------- music
CHORDS = {"C": (48, 52, 55), "Am": (45, 48, 52), "F": (41, 45, 48), "G": (43, 47, 50), "Dm": (50, 53, 57),
          "Em": (52, 55, 59), "E": (52, 56, 59)}


def song(bpm, bars, chords, melody, seed, drums=True, bass_pattern=(0, 2), lead_harm=(1.0, 0.0, 0.35, 0.0, 0.15),
         pad=True, peak=0.32):
    """melody: (beat, length in beats, midi note) in 4/4 over the whole loop."""
    beat = 60.0 / bpm
    length = bars * 4 * beat
    buf = [0.0] * int(round(length * RATE))
    rng = Rng(seed)
    for b in range(bars):
        ch = CHORDS[chords[b % len(chords)]]
        t0 = b * 4 * beat
        if pad:
            for n in ch:
                osc(buf, t0, 4 * beat, note_hz(n + 12), None, 0.09, harm=(1.0, 0.15), attack=0.2, release=0.3, wrap=True)
        for k in range(8):
            if k in bass_pattern or (k % 2 == 0 and len(bass_pattern) > 2):
                n = ch[0] - 12 if k % 4 == 0 else ch[0] - 12 + (7 if k % 4 == 2 else 0)
                osc(buf, t0 + k * beat / 2, beat * 0.45, note_hz(n), None, 0.35, harm=(1.0, 0.4, 0.1), attack=0.004,
                    release=0.06, wrap=True)
        if drums:
            for k in range(4):
                tb = t0 + k * beat
                if k in (0, 2):
                    kick(buf, tb, 0.9)
                else:
                    snare(buf, tb, rng, 0.45)
                hat(buf, tb + beat / 2, rng)
                hat(buf, tb, rng, 0.12)
    for (bt, ln, n) in melody:
        osc(buf, bt * beat, ln * beat * 0.92, note_hz(n), None, 0.28, harm=lead_harm, attack=0.006,
            release=min(0.08, ln * beat * 0.4), wrap=True)
    return wav(to_pcm(buf, peak))


def _phrase(notes, start=0.0, step=1.0):
    out = []
    t = start
    for n, l in notes:
        if n is not None:
            out.append((t, l * step, n))
        t += l * step
    return out


def music_title():
    # 8 bars at 120 beats a minute: 16 s
    a = [(72, 1), (74, 0.5), (76, 0.5), (79, 1), (76, 1), (74, 1), (72, 1), (69, 2),
         (69, 1), (72, 1), (77, 1.5), (76, 0.5), (74, 2), (79, 2)]
    b = [(76, 1), (77, 0.5), (79, 0.5), (84, 1), (79, 1), (81, 1), (79, 1), (76, 2),
         (77, 1), (76, 1), (74, 1), (71, 1), (72, 4)]
    mel = _phrase(a) + _phrase(b, 16.0)
    return song(120, 8, ["C", "Am", "F", "G"], mel, 18, drums=True, bass_pattern=(0, 3, 4, 6))


def music_match():
    # 10 bars at 150 beats a minute: 16 s
    riff = [(76, 0.5), (79, 0.5), (81, 0.5), (79, 0.5), (76, 1), (74, 0.5), (72, 0.5),
            (74, 0.5), (76, 0.5), (74, 0.5), (72, 0.5), (69, 2)]
    riff2 = [(72, 0.5), (74, 0.5), (76, 0.5), (79, 0.5), (81, 1), (84, 1),
             (83, 0.5), (81, 0.5), (79, 0.5), (76, 0.5), (79, 2)]
    mel = _phrase(riff) + _phrase(riff2, 8.0) + _phrase(riff, 16.0) + _phrase(riff2, 24.0) + \
        _phrase([(81, 1), (79, 1), (76, 1), (74, 1), (72, 4)], 32.0)
    return song(150, 10, ["Am", "F", "C", "G", "Am"], mel, 12, drums=True, bass_pattern=(0, 1, 2, 3, 4, 5, 6, 7),
                lead_harm=(1.0, 0.5, 0.33, 0.25, 0.2), peak=0.34)


def music_option():
    # 5 bars at 100 beats a minute: 12 s
    mel = _phrase([(67, 1.5), (69, 0.5), (72, 2), (74, 1), (72, 1), (69, 2), (67, 2), (64, 2),
                   (65, 1), (67, 1), (69, 2), (67, 4)])
    return song(100, 5, ["C", "F", "Dm", "G", "C"], mel, 22, drums=False, bass_pattern=(0, 4),
                lead_harm=(1.0, 0.1, 0.05), peak=0.3)


def music_result():
    # 4 bars at 120 beats a minute: 8 s, a short fanfare
    mel = _phrase([(72, 0.5), (72, 0.5), (72, 0.5), (76, 1.5), (79, 1), (84, 2), (83, 1), (81, 1),
                   (79, 2), (76, 1), (77, 1), (79, 4)])
    return song(120, 4, ["C", "F", "G", "C"], mel, 1, drums=True, bass_pattern=(0, 2, 4, 6), peak=0.34)


# path below Data, builder, kind, description
SOUNDS = [
    ("Sound/puni.wav", lambda: effect(0.13, fx_step), "effect", "footstep"),
    ("Sound/poi2.wav", lambda: effect(0.2, fx_pickup), "effect", "pick-up"),
    ("Sound/poi2re.wav", lambda: effect(0.2, fx_putdown), "effect", "put-down"),
    ("Sound/bupyo2.wav", lambda: effect(0.32, fx_dock), "effect", "part lands on a part"),
    ("Sound/seikai.wav", lambda: effect(0.5, fx_correct), "effect", "part fitted into a slot"),
    ("Sound/bui.wav", lambda: effect(0.24, fx_jump), "effect", "jump"),
    ("Sound/b_009.wav", lambda: effect(0.26, fx_beep), "effect", "count-down beep"),
    ("Sound/ok1a.wav", lambda: effect(0.42, fx_ok), "effect", "spare 'ok' jingle (loaded, never played)"),
    ("Sound/r01.wav", music_result, "music", "result fanfare loop, 8 s"),
    ("Sound/notennki2.wav", music_option, "music", "option screen loop, 12 s"),
    ("Sound/loop_12.wav", music_match, "music", "match loop, 16 s"),
    ("Sound/loop_18.wav", music_title, "music", "title loop, 16 s"),
    ("Sound/synth-sweep2.wav", lambda: effect(1.0, fx_sweep), "effect", "logo build-up sweep"),
    ("Sound/b_002.wav", lambda: effect(0.08, fx_cursor), "effect", "cursor move"),
    ("Sound/b_003.wav", lambda: effect(0.32, fx_decide), "effect", "decide"),
    ("Sound/b_008.wav", lambda: effect(0.1, fx_lr), "effect", "left / right change"),
]
