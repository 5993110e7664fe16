#!/usr/bin/env python3
"""Synthesises the game's wave effects and composes its three MIDI pieces into
assets/sounds. Deterministic: the same files on every run. Outputs are committed."""
import math
import os
import random
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
RATE = 22050


# ---------------------------------------------------------------- wave effects
def write_wav(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.85 * 32767 / peak
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * scale)) for s in samples))


def env(t, attack, decay):
    return min(1.0, t / attack) * math.exp(-t / decay) if attack > 0 else math.exp(-t / decay)


def tone(dur, f0, f1=None, attack=0.003, decay=0.1, shape="sine", vib=0.0):
    out, phase = [], 0.0
    n = int(dur * RATE)
    for i in range(n):
        t = i / RATE
        f = f0 if f1 is None else f0 * (f1 / f0) ** (t / dur)
        f *= 1 + vib * math.sin(2 * math.pi * 9 * t)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "square":
            v = 0.6 if math.sin(phase) >= 0 else -0.6
        else:  # soft triangle
            v = 2 / math.pi * math.asin(math.sin(phase))
        out.append(v * env(t, attack, decay))
    # a short fade so nothing clicks at the end
    for k in range(min(200, n)):
        out[n - 1 - k] *= k / 200
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def noise(dur, decay, seed, lowpass=0.2):
    rnd = random.Random(seed)
    out, y = [], 0.0
    for i in range(int(dur * RATE)):
        y += lowpass * (rnd.uniform(-1, 1) - y)
        out.append(y * math.exp(-(i / RATE) / decay))
    return out


def effects():
    # plain return: a round, woody "pon"
    write_wav("pon.wav", mix(tone(0.16, 660, 620, decay=0.05), [0.4 * s for s in tone(0.16, 1320, decay=0.02)]))
    # fast shot: a heavy "bon" with a falling pitch and a thump of noise
    write_wav("bon.wav", mix(tone(0.30, 220, 80, decay=0.09, shape="tri"), [0.5 * s for s in noise(0.08, 0.02, 1, 0.3)]))
    # wall: a short metallic "can"
    write_wav("can.wav", mix(tone(0.09, 1480, decay=0.025, shape="square"), [0.6 * s for s in tone(0.09, 2230, decay=0.02)]))
    # warp / fast and special returns: a rising sparkle
    write_wav("FIN.wav", mix(tone(0.50, 380, 2100, attack=0.01, decay=0.3, vib=0.03), [0.3 * s for s in tone(0.5, 760, 4200, attack=0.02, decay=0.2)]))
    # vanishing return: a falling "fon"
    write_wav("FON.wav", tone(0.38, 900, 260, attack=0.01, decay=0.16, shape="tri", vib=0.02))
    # vanishing shot: an airy swoosh that fades out
    swoosh = noise(0.45, 0.18, 2, 0.08)
    write_wav("FON'.wav", mix([1.6 * s for s in swoosh], [0.5 * s for s in tone(0.45, 1200, 300, attack=0.02, decay=0.2)]))
    # small ball: two bright blips, "pe-co"
    write_wav("PECO.wav", tone(0.07, 1050, decay=0.03, shape="square") + [0.0] * 400 + tone(0.09, 1580, decay=0.04, shape="square"))


# ---------------------------------------------------------------- MIDI pieces
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


class Track:
    def __init__(self):
        self.events = []  # (tick, order, bytes)

    def add(self, tick, data, order=1):
        self.events.append((tick, order, bytes(data)))

    def note(self, tick, dur, ch, key, vel):
        self.add(tick, [0x90 | ch, key, vel], 1)
        self.add(tick + dur, [0x80 | ch, key, 0], 0)

    def encode(self, end_tick):
        ev = sorted(self.events, key=lambda e: (e[0], e[1]))
        out, last = b"", 0
        for tick, _, data in ev:
            tick = min(tick, end_tick)  # a note ringing past the loop point ends at it
            out += vlq(tick - last) + data
            last = tick
        out += vlq(end_tick - last) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(out)) + out


def write_midi(name, tracks, end_tick, ppq=480):
    data = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), ppq)
    for t in tracks:
        data += t.encode(end_tick)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


NOTE = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def chord_tones(root, minor):
    r = NOTE[root]
    return [r, r + (3 if minor else 4), r + 7]


def piece(name, bpm, bars, progression, scale, programs, seed, style):
    ppq, beat = 480, 480
    bar = 4 * beat
    rnd = random.Random(seed)
    meta, mel, bass, pad, drums = Track(), Track(), Track(), Track(), Track()
    meta.add(0, b"\xff\x51\x03" + struct.pack(">I", int(60_000_000 / bpm))[1:], 0)
    meta.add(0, b"\xff\x58\x04\x04\x02\x18\x08", 0)
    for ch, prog in enumerate(programs[:3]):
        (mel, bass, pad)[ch].add(0, [0xC0 | ch, prog], 0)
    pad.add(0, [0xB0 | 2, 7, 70], 0)
    mel.add(0, [0xB0 | 0, 91, 50], 0)
    scale_keys = [NOTE[n] for n in scale]

    # A motif for each half of the progression, varied on repeats, so the tune has phrases.
    motifs = []
    for _ in range(2):
        m = []
        t = 0
        while t < 2 * bar:
            d = rnd.choice([beat // 2, beat // 2, beat, beat // 4 * 3 if style != "calm" else beat, beat * 2 if style == "calm" else beat])
            d = min(d, 2 * bar - t)
            m.append((t, d, rnd.randrange(0, 8)))
            t += d
        motifs.append(m)

    for b in range(bars):
        root, minor = progression[b % len(progression)]
        tones = chord_tones(root, minor)
        t0 = b * bar
        # bass
        if style == "calm":
            bass.note(t0, bar - 20, 1, 36 + tones[0], 80)
        else:
            for k in range(8):
                key = 36 + tones[0] + (12 if k % 4 == 3 else 0) + (7 if k == 6 and style == "tense" else 0)
                bass.note(t0 + k * beat // 2, beat // 2 - 30, 1, key, 96 if k % 2 == 0 else 78)
        # harmony
        if style == "calm":
            for k in range(8):  # arpeggio
                key = 60 + tones[k % 3] + (12 if k >= 4 else 0)
                pad.note(t0 + k * beat // 2, beat, 2, key, 58)
        else:
            for k in (0, 2):
                for tone_ in tones:
                    pad.note(t0 + k * beat, 2 * beat - 40, 2, 60 + tone_, 52)
        # melody: motif of this half, a step higher or lower on repeats, ending on a chord tone
        half = (b // 2) % 2
        variation = (b // 8) % 3
        for (t, d, deg) in motifs[half]:
            if not (b % 2 == 0 and t < bar or b % 2 == 1 and t >= bar):
                continue
            tt = t0 + t - (bar if b % 2 == 1 else 0)
            idx = deg + (variation - 1) * 2
            octave = 72 if style != "calm" else 67
            key = octave + scale_keys[idx % len(scale_keys)] + 12 * (idx // len(scale_keys))
            if tt == t0:  # strong beat: land on the chord
                key = octave + tones[rnd.randrange(3)]
            if b == bars - 1 and tt + d >= t0 + bar - 1:  # last note leads home
                key = octave + NOTE[progression[0][0]]
            mel.note(tt, max(60, d - 40), 0, key, 100 if style != "calm" else 84)
        # drums (channel 10)
        for k in range(16):
            tt = t0 + k * beat // 4
            if style == "calm":
                if k % 4 == 0:
                    drums.note(tt, 60, 9, 51, 44)  # ride
                if k == 8:
                    drums.note(tt, 60, 9, 37, 40)  # side stick
                continue
            if k % 2 == 0:
                drums.note(tt, 40, 9, 42, 70 if k % 4 == 0 else 50)  # closed hat
            if k in (0, 8) or (style == "tense" and k in (6, 14)) or (style == "up" and k == 10):
                drums.note(tt, 60, 9, 36, 110)  # kick
            if k in (4, 12):
                drums.note(tt, 60, 9, 38, 100)  # snare
        if b % 8 == 7 and style != "calm":
            for k in range(4):
                drums.note(t0 + 3 * beat + k * beat // 4, 50, 9, 45 + k * 2, 90)  # fill
        if b % 8 == 0:
            drums.note(t0, 200, 9, 49, 90 if style != "calm" else 50)  # crash
    write_midi(name, [meta, mel, bass, pad, drums], bars * bar, ppq)
    return bars * 4 * 60 / bpm


def main():
    os.makedirs(OUT, exist_ok=True)
    effects()
    up = [("C", False), ("G", False), ("A", True), ("F", False), ("C", False), ("G", False), ("F", False), ("G", False)]
    tense = [("A", True), ("F", False), ("G", False), ("E", False), ("A", True), ("F", False), ("D", True), ("E", False)]
    calm = [("F", False), ("C", False), ("D", True), ("A#", False), ("F", False), ("C", False), ("A#", False), ("C", False)]
    lengths = {
        "findout.mid": piece("findout.mid", 140, 28, up, ["C", "D", "E", "G", "A"], [80, 33, 4], 7, "up"),
        "t_kjm_05.mid": piece("t_kjm_05.mid", 152, 32, tense, ["A", "B", "C", "D", "E", "F", "G#"], [62, 38, 49], 11, "tense"),
        "air.mid": piece("air.mid", 76, 16, calm, ["F", "G", "A", "C", "D"], [73, 32, 0], 5, "calm"),
    }
    for n, s in lengths.items():
        print("%s: %.1f s" % (n, s))


if __name__ == "__main__":
    main()
