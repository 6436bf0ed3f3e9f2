#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loops into content/audio/*.wav.

Everything is made here from sine, square, saw and noise generators shaped by envelopes, so
the game ships no recorded audio. Output: mono, 16-bit, 22050 Hz. The noise comes from a
fixed-seed generator, so a run always writes the same bytes.

    python3 tools/gen_sounds.py [--out content/audio]

Effects (seconds are approximate):
    click          0.04  soft UI tap
    tick           0.02  very short tick
    pop            0.10  rising bubble pop
    menu_select    0.14  two quick rising blips
    play           0.35  bright upward sweep with a chime, for the play button
    error          0.40  two low buzzing tones, falling
    coin           0.40  two-note coin chime
    reward         0.80  sparkling arpeggio
    cash_register  0.85  drawer rattle and a bell
    card_beep      0.25  card-reader beep
    ding           0.90  single bell
    oven_ding      1.30  two timer bells
    notification   0.50  two-note chime
    unlock         0.70  upward sweep and a chord chime
    success        1.10  short rising arpeggio
    win            2.20  fanfare ending on a held chord
    whoosh         0.50  swept noise
    drop           0.25  soft thud of something put down
    plop           0.25  wet drop (sauce, topping)
    pour           2.00  liquid pouring, loops seamlessly
    sizzle         2.00  frying crackle, loops seamlessly
    car_arrive     1.80  engine hum rising and settling
    car_brake      0.70  brake squeal and a settle
    car_horn       0.50  two-tone horn

Music (seamless loops; note tails wrap around to the start):
    music_menu     12.0  calm pads and a plucked arpeggio, 80 BPM
    music_game     13.7  upbeat drums, bass, chords and a lead, 140 BPM
"""

import argparse
import math
import os
import struct
import wave

RATE = 22050
TWO_PI = 2.0 * math.pi


class Noise:
    """Deterministic white noise (xorshift32), the same on every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * samples(seconds)


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


# --- oscillators ---------------------------------------------------------------------------

def osc(kind, phase):
    p = phase - math.floor(phase)
    if kind == "sine":
        return math.sin(TWO_PI * p)
    if kind == "square":
        return 1.0 if p < 0.5 else -1.0
    if kind == "saw":
        return 2.0 * p - 1.0
    if kind == "tri":
        return 4.0 * p - 1.0 if p < 0.5 else 3.0 - 4.0 * p
    raise ValueError(kind)


def tone(freq, seconds, kind="sine", attack=0.005, decay=None, sustain=1.0, release=0.02,
         freq_end=None, vibrato=0.0, vibrato_rate=5.0, amp=1.0):
    """One note. With decay, the level falls exponentially (decay = time constant)."""
    n = samples(seconds)
    out = [0.0] * n
    phase = 0.0
    a_n = max(1, samples(attack))
    r_n = max(1, samples(release))
    for i in range(n):
        t = i / RATE
        f = freq if freq_end is None else freq + (freq_end - freq) * (i / max(1, n - 1))
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TWO_PI * vibrato_rate * t)
        phase += f / RATE
        env = min(1.0, i / a_n)
        if decay:
            env *= math.exp(-t / decay)
        else:
            env *= sustain
        if i > n - r_n:
            env *= (n - i) / r_n
        out[i] = amp * env * osc(kind, phase)
    return out


def bell(freq, seconds, amp=1.0, decay=0.35):
    """Inharmonic partials that fade at different speeds: a small bell or timer chime."""
    partials = [(1.0, 1.0, 1.0), (2.0, 0.5, 0.6), (2.76, 0.35, 0.45), (5.4, 0.2, 0.25)]
    out = [0.0] * samples(seconds)
    for ratio, level, d in partials:
        mix(out, tone(freq * ratio, seconds, "sine", attack=0.002, decay=decay * d,
                      amp=amp * level), 0)
    return out


def noise(seconds, seed, amp=1.0, attack=0.005, decay=None, release=0.02, lowpass=None,
          highpass=None, lowpass_end=None):
    """Filtered noise burst. Filters are one-pole; lowpass may sweep to lowpass_end (Hz)."""
    gen = Noise(seed)
    n = samples(seconds)
    out = [0.0] * n
    lp = 0.0
    hp_prev_in = 0.0
    hp = 0.0
    a_n = max(1, samples(attack))
    r_n = max(1, samples(release))
    for i in range(n):
        x = gen.next()
        if lowpass:
            cut = lowpass if lowpass_end is None else lowpass + (lowpass_end - lowpass) * i / max(1, n - 1)
            k = 1.0 - math.exp(-TWO_PI * cut / RATE)
            lp += k * (x - lp)
            x = lp
        if highpass:
            k = math.exp(-TWO_PI * highpass / RATE)
            hp = k * (hp + x - hp_prev_in)
            hp_prev_in = x
            x = hp
        t = i / RATE
        env = min(1.0, i / a_n)
        if decay:
            env *= math.exp(-t / decay)
        if i > n - r_n:
            env *= (n - i) / r_n
        out[i] = amp * env * x
    return out


# --- mixing ----------------------------------------------------------------------------------

def mix(dest, src, at_seconds_or_index, wrap=False):
    """Adds src into dest from a start time (float seconds) or sample index (int)."""
    start = at_seconds_or_index if isinstance(at_seconds_or_index, int) else samples(at_seconds_or_index)
    n = len(dest)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                dest.extend([0.0] * (j - n + 1))
                n = len(dest)
            else:
                j %= n
        dest[j] += v
    return dest


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def scale(buf, k):
    return [v * k for v in buf]


def normalise(buf, peak):
    top = max((abs(v) for v in buf), default=0.0)
    return buf if top == 0.0 else [v * peak / top for v in buf]


def make_loop(buf, fade_seconds):
    """Crossfades the tail into the head so the clip repeats without a click."""
    f = samples(fade_seconds)
    body = buf[: len(buf) - f]
    tail = buf[len(buf) - f:]
    for i in range(f):
        w = i / f
        body[i] = body[i] * w + tail[i] * (1.0 - w)
    return body


def write_wav(path, buf):
    frames = bytearray()
    for v in buf:
        s = int(round(max(-1.0, min(1.0, v)) * 32767))
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


# --- effects ---------------------------------------------------------------------------------

def fx_click():
    out = tone(1800, 0.04, "sine", attack=0.001, decay=0.008)
    mix(out, noise(0.01, 11, amp=0.3, attack=0.0005, decay=0.003, highpass=2000), 0)
    return normalise(out, 0.7)


def fx_tick():
    return normalise(tone(3200, 0.02, "square", attack=0.0005, decay=0.003), 0.5)


def fx_pop():
    out = tone(380, 0.1, "sine", attack=0.002, decay=0.03, freq_end=1100)
    return normalise(out, 0.8)


def fx_menu_select():
    a = tone(880, 0.06, "tri", attack=0.002, decay=0.025)
    b = tone(1320, 0.08, "tri", attack=0.002, decay=0.03)
    return normalise(concat(a, b), 0.7)


def fx_play():
    out = tone(300, 0.35, "saw", attack=0.01, decay=0.12, freq_end=1200, amp=0.35)
    mix(out, bell(1568, 0.3, amp=0.6, decay=0.25), 0.08)
    return normalise(out, 0.8)


def fx_error():
    a = tone(220, 0.17, "square", attack=0.004, release=0.03, amp=0.5)
    b = tone(165, 0.22, "square", attack=0.004, release=0.06, amp=0.5)
    return normalise(concat(a, silence(0.01), b), 0.6)


def fx_coin():
    a = tone(988, 0.08, "square", attack=0.001, decay=0.05, amp=0.5)
    b = tone(1319, 0.32, "square", attack=0.001, decay=0.1, amp=0.5)
    out = concat(a, b)
    return normalise(out, 0.6)


def fx_reward():
    out = silence(0.8)
    for k, note in enumerate([76, 79, 83, 88, 91]):
        mix(out, bell(midi(note), 0.4, amp=0.5, decay=0.2), 0.07 * k)
    mix(out, noise(0.5, 23, amp=0.08, attack=0.05, decay=0.2, highpass=5000), 0.1)
    return normalise(out, 0.75)


def fx_cash_register():
    out = silence(0.85)
    for k in range(6):
        mix(out, noise(0.03, 100 + k, amp=0.5, attack=0.001, decay=0.01, lowpass=3000), 0.025 * k)
    mix(out, noise(0.12, 7, amp=0.4, attack=0.002, decay=0.04, lowpass=900), 0.16)
    mix(out, bell(2093, 0.6, amp=0.8, decay=0.35), 0.22)
    mix(out, bell(3136, 0.5, amp=0.4, decay=0.3), 0.22)
    return normalise(out, 0.8)


def fx_card_beep():
    out = tone(1000, 0.1, "sine", attack=0.003, release=0.01)
    out = concat(out, silence(0.04), tone(1000, 0.1, "sine", attack=0.003, release=0.01))
    return normalise(out, 0.6)


def fx_ding():
    return normalise(bell(1568, 0.9, decay=0.45), 0.75)


def fx_oven_ding():
    out = silence(1.3)
    mix(out, bell(1319, 0.7, decay=0.4), 0.0)
    mix(out, bell(1319, 0.7, decay=0.4), 0.55)
    return normalise(out, 0.8)


def fx_notification():
    out = silence(0.5)
    mix(out, bell(midi(81), 0.3, amp=0.7, decay=0.2), 0.0)
    mix(out, bell(midi(88), 0.35, amp=0.7, decay=0.25), 0.12)
    return normalise(out, 0.7)


def fx_unlock():
    out = tone(400, 0.3, "tri", attack=0.01, decay=0.15, freq_end=1400, amp=0.4)
    out.extend(silence(0.4))
    for note in (72, 76, 79, 84):
        mix(out, bell(midi(note), 0.45, amp=0.35, decay=0.25), 0.22)
    return normalise(out, 0.8)


def fx_success():
    out = silence(1.1)
    for k, note in enumerate([72, 76, 79, 84]):
        length = 0.35 if k < 3 else 0.7
        mix(out, tone(midi(note), length, "square", attack=0.003, decay=0.18, amp=0.25), 0.1 * k)
        mix(out, tone(midi(note), length, "sine", attack=0.003, decay=0.25, amp=0.5), 0.1 * k)
    return normalise(out, 0.8)


def fx_win():
    out = silence(2.2)
    steps = [(67, 0.0, 0.15), (67, 0.15, 0.15), (67, 0.3, 0.15), (72, 0.45, 0.45),
             (71, 0.95, 0.15), (72, 1.1, 1.1)]
    for note, at, length in steps:
        mix(out, tone(midi(note), length, "square", attack=0.005, release=0.05, amp=0.22), at)
        mix(out, tone(midi(note + 12), length, "sine", attack=0.005, release=0.05, amp=0.2), at)
    for note in (60, 64, 67):  # the held closing chord
        mix(out, tone(midi(note), 1.1, "saw", attack=0.02, decay=0.6, amp=0.12), 1.1)
    mix(out, noise(0.6, 31, amp=0.15, attack=0.002, decay=0.25, highpass=4000), 1.1)
    return normalise(out, 0.8)


def fx_whoosh():
    out = noise(0.5, 41, amp=1.0, attack=0.2, decay=None, release=0.25, lowpass=300, lowpass_end=3500)
    return normalise(out, 0.7)


def fx_drop():
    out = tone(140, 0.25, "sine", attack=0.001, decay=0.06, freq_end=55)
    mix(out, noise(0.05, 51, amp=0.3, attack=0.001, decay=0.015, lowpass=1200), 0)
    return normalise(out, 0.8)


def fx_plop():
    out = tone(250, 0.2, "sine", attack=0.003, decay=0.05, freq_end=700)
    mix(out, tone(900, 0.08, "sine", attack=0.002, decay=0.02, freq_end=1500, amp=0.3), 0.05)
    return normalise(out, 0.75)


def fx_pour():
    length = 2.0 + 0.2
    out = noise(length, 61, amp=0.6, attack=0.001, release=0.001, lowpass=1200, highpass=200)
    gen = Noise(62)
    t = 0.0
    while t < length - 0.1:
        f = 500 + 600 * (gen.next() * 0.5 + 0.5)
        mix(out, tone(f, 0.05, "sine", attack=0.004, decay=0.015, freq_end=f * 1.6, amp=0.25), t)
        t += 0.03 + 0.05 * (gen.next() * 0.5 + 0.5)
    out = out[: samples(length)]
    return normalise(make_loop(out, 0.2), 0.6)


def fx_sizzle():
    length = 2.0 + 0.2
    out = noise(length, 71, amp=0.35, attack=0.001, release=0.001, highpass=2500)
    gen = Noise(72)
    t = 0.0
    while t < length - 0.05:
        mix(out, noise(0.02, int(t * 1000) + 5, amp=0.6 + 0.4 * gen.next(), attack=0.0005,
                       decay=0.004, highpass=1500), t)
        t += 0.01 + 0.04 * (gen.next() * 0.5 + 0.5)
    out = out[: samples(length)]
    return normalise(make_loop(out, 0.2), 0.55)


def fx_car_arrive():
    n = samples(1.8)
    out = [0.0] * n
    phase = 0.0
    gen = Noise(81)
    rumble = 0.0
    for i in range(n):
        t = i / RATE
        # revs come up as the car pulls in, then drop to idle
        f = 55 + 35 * math.exp(-((t - 0.7) ** 2) / 0.12) + 2 * math.sin(TWO_PI * 7 * t)
        phase += f / RATE
        rumble += 0.05 * (gen.next() - rumble)
        env = min(1.0, t / 0.5) * (1.0 if t < 1.5 else (1.8 - t) / 0.3)
        v = 0.5 * osc("saw", phase) + 0.3 * osc("square", phase * 0.5) + 1.5 * rumble
        out[i] = env * v
    return normalise(out, 0.7)


def fx_car_brake():
    out = tone(2300, 0.45, "saw", attack=0.03, release=0.1, freq_end=1900, vibrato=0.01,
               vibrato_rate=23, amp=0.25)
    mix(out, noise(0.6, 91, amp=0.5, attack=0.02, decay=0.25, lowpass=2500), 0.0)
    mix(out, tone(90, 0.25, "sine", attack=0.005, decay=0.08, freq_end=60, amp=0.6), 0.45)
    return normalise(out, 0.65)


def fx_car_horn():
    a = tone(415, 0.5, "square", attack=0.01, release=0.05, amp=0.35)
    b = tone(523, 0.5, "square", attack=0.01, release=0.05, amp=0.35)
    out = mix(a, b, 0)
    # a soft low-pass takes the edge off the squares
    lp = 0.0
    for i, v in enumerate(out):
        lp += 0.25 * (v - lp)
        out[i] = lp
    return normalise(out, 0.7)


# --- music -----------------------------------------------------------------------------------

def music_menu():
    bpm = 80.0
    beat = 60.0 / bpm
    bars = 4
    total = samples(bars * 4 * beat)  # 12 s
    out = [0.0] * total
    chords = [[48, 55, 64, 71], [45, 52, 60, 67], [41, 48, 57, 64], [43, 50, 59, 65]]
    for bar, chord in enumerate(chords):
        at = samples(bar * 4 * beat)
        for note in chord:  # slow pads that overlap into the next bar
            pad = tone(midi(note), 4 * beat + 0.8, "sine", attack=0.8, release=0.9, amp=0.12,
                       vibrato=0.002, vibrato_rate=4.0)
            mix(out, pad, at, wrap=True)
            mix(out, tone(midi(note) * 1.003, 4 * beat + 0.8, "tri", attack=0.9, release=0.9,
                          amp=0.04), at, wrap=True)
        arp = [chord[0] + 12, chord[1] + 12, chord[2] + 12, chord[3] + 12,
               chord[2] + 12, chord[1] + 12, chord[2] + 12, chord[3] + 12]
        for k, note in enumerate(arp):
            pluck = tone(midi(note), 0.9, "sine", attack=0.004, decay=0.3, amp=0.18)
            mix(pluck, tone(midi(note) * 2, 0.5, "sine", attack=0.003, decay=0.1, amp=0.05), 0)
            mix(out, pluck, at + samples(k * beat / 2), wrap=True)
        mix(out, tone(midi(chord[0] - 12), 4 * beat, "sine", attack=0.05, release=0.3, amp=0.15),
            at, wrap=True)
    return normalise(out, 0.6)


def music_game():
    bpm = 140.0
    beat = 60.0 / bpm
    bars = 8
    total = samples(bars * 4 * beat)  # about 13.7 s
    out = [0.0] * total
    kick = tone(110, 0.18, "sine", attack=0.001, decay=0.06, freq_end=45, amp=0.6)
    snare = noise(0.15, 201, amp=0.3, attack=0.001, decay=0.05, highpass=800)
    mix(snare, tone(190, 0.1, "tri", attack=0.001, decay=0.03, amp=0.2), 0)
    hat = noise(0.04, 202, amp=0.12, attack=0.0005, decay=0.01, highpass=6000)
    # I  V  vi  IV, twice; the second time the lead climbs
    roots = [48, 43, 45, 41, 48, 43, 45, 41]
    thirds = [[60, 64, 67], [55, 59, 62], [57, 60, 64], [53, 57, 60]]
    lead_a = [72, 74, 76, 79, 76, 74, 72, None]
    lead_b = [79, 81, 79, 76, 77, 76, 74, None]
    for bar in range(bars):
        bar_at = bar * 4 * beat
        for b in range(4):
            at = samples(bar_at + b * beat)
            mix(out, kick, at, wrap=True)
            if b in (1, 3):
                mix(out, snare, at, wrap=True)
            mix(out, hat, at + samples(beat / 2), wrap=True)
        root = roots[bar]
        for e in range(8):  # bouncing eighth-note bass, octave on the off-beats
            note = root - 12 + (12 if e % 2 else 0)
            mix(out, tone(midi(note), beat / 2 * 0.9, "square", attack=0.002, decay=0.09,
                          amp=0.14), samples(bar_at + e * beat / 2), wrap=True)
        chord = thirds[bar % 4]
        for stab in (0.5, 1.5, 2.5, 3.5):  # off-beat chord stabs
            for note in chord:
                mix(out, tone(midi(note), beat * 0.35, "saw", attack=0.003, decay=0.08,
                              amp=0.05), samples(bar_at + stab * beat), wrap=True)
        lead = lead_a if bar < 4 else lead_b
        shift = [0, -5, -3, -7][bar % 4]
        for k, note in enumerate(lead):
            if note is None:
                continue
            n = note + shift
            mix(out, tone(midi(n), beat * 0.45, "square", attack=0.003, decay=0.15, amp=0.07),
                samples(bar_at + k * beat / 2), wrap=True)
            mix(out, tone(midi(n), beat * 0.45, "sine", attack=0.003, decay=0.2, amp=0.1),
                samples(bar_at + k * beat / 2), wrap=True)
    return normalise(out, 0.7)


SOUNDS = {
    "click": fx_click,
    "tick": fx_tick,
    "pop": fx_pop,
    "menu_select": fx_menu_select,
    "play": fx_play,
    "error": fx_error,
    "coin": fx_coin,
    "reward": fx_reward,
    "cash_register": fx_cash_register,
    "card_beep": fx_card_beep,
    "ding": fx_ding,
    "oven_ding": fx_oven_ding,
    "notification": fx_notification,
    "unlock": fx_unlock,
    "success": fx_success,
    "win": fx_win,
    "whoosh": fx_whoosh,
    "drop": fx_drop,
    "plop": fx_plop,
    "pour": fx_pour,
    "sizzle": fx_sizzle,
    "car_arrive": fx_car_arrive,
    "car_brake": fx_car_brake,
    "car_horn": fx_car_horn,
    "music_menu": music_menu,
    "music_game": music_game,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "audio"))
    parser.add_argument("names", nargs="*", help="only these sounds (default: all)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    unknown = [n for n in args.names if n not in SOUNDS]
    if unknown:
        parser.error("unknown sound(s): " + ", ".join(unknown))
    total = 0
    for name in args.names or SOUNDS:
        buf = SOUNDS[name]()
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, buf)
        size = os.path.getsize(path)
        total += size
        print(f"{name + '.wav':20s} {len(buf) / RATE:6.2f} s {size / 1024:8.1f} KiB")
    print(f"{'total':20s} {'':8s} {total / 1024:8.1f} KiB")


if __name__ == "__main__":
    main()
