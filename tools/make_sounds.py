#!/usr/bin/env python3
"""Synthesises Velmora's provisional music and sound effects into assets/sound/ (WAV, 22 kHz mono).

Run it again after changing a recipe; the outputs are committed so that the build needs no Python.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "sound")


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


def tone(freq, seconds, volume=0.4, attack=0.01, release=0.1, shape="sine"):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * min(1.0, (seconds - t) / release)
        phase = 2 * math.pi * freq * t
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
            v *= 0.5
        elif shape == "tri":
            v = 2 / math.pi * math.asin(math.sin(phase))
        else:
            v = math.sin(phase)
        out.append(v * env * volume)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def melody(notes, beat, shape="tri", volume=0.3):
    out = []
    for midi, beats in notes:
        f = 440 * 2 ** ((midi - 69) / 12) if midi else 0
        out += tone(f, beat * beats, volume, shape=shape) if midi else [0.0] * int(beat * beats * RATE)
    return out


def noise_hit(seconds, volume=0.6, decay=25.0, seed=1):
    rnd = random.Random(seed)
    return [rnd.uniform(-1, 1) * volume * math.exp(-decay * i / RATE) for i in range(int(seconds * RATE))]


def sweep(f0, f1, seconds, volume=0.4):
    out, phase = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * volume * (1 - i / n))
    return out


def main():
    # Music: short loops.
    title = [(72, 1), (76, 1), (79, 1), (76, 1), (74, 1), (77, 1), (81, 1), (77, 1)] * 2
    bass = [(48, 4), (50, 4)] * 2
    write("bgm_title", mix(melody(title, 0.25), melody(bass, 0.25, "sine", 0.25)))
    story = [(69, 2), (72, 2), (76, 2), (74, 2), (72, 2), (69, 2), (67, 4)]
    write("bgm_story", mix(melody(story, 0.3, "sine", 0.25), melody([(45, 8), (43, 8)], 0.3, "sine", 0.2)))
    battle = [(64, 1), (64, 1), (67, 1), (64, 1), (69, 1), (67, 1), (64, 2)] * 2
    write("bgm_battle", mix(melody(battle, 0.18, "square", 0.18), melody([(40, 2)] * 8, 0.18, "tri", 0.3)))
    ending = [(72, 2), (74, 2), (76, 2), (79, 4), (77, 2), (76, 2), (74, 2), (72, 4)]
    write("bgm_ending", mix(melody(ending, 0.35, "sine", 0.25), melody([(48, 8), (53, 8)], 0.35, "tri", 0.2)))
    # Effects.
    write("se_tap", tone(880, 0.08, 0.4, release=0.05))
    write("se_page", sweep(600, 1200, 0.12, 0.3))
    write("se_ok", mix(tone(660, 0.1, 0.3), [0.0] * int(0.08 * RATE) + tone(990, 0.15, 0.3)))
    write("se_slap", mix(noise_hit(0.25, 0.8, 30.0, 2), tone(180, 0.12, 0.3, release=0.1)))
    write("se_slap_critical", mix(noise_hit(0.4, 0.9, 18.0, 3), sweep(400, 90, 0.3, 0.4)))
    write("se_whiff", sweep(1400, 300, 0.2, 0.25))
    write("se_guard", mix(tone(300, 0.15, 0.4, shape="square"), noise_hit(0.1, 0.3, 40.0, 4)))
    write("se_stun", mix(*[[0.0] * int(k * 0.07 * RATE) + tone(1200 - k * 150, 0.08, 0.25) for k in range(5)]))
    write("se_win", melody([(72, 1), (76, 1), (79, 1), (84, 3)], 0.12, "square", 0.25))
    write("se_lose", melody([(67, 1), (63, 1), (60, 3)], 0.2, "tri", 0.3))


if __name__ == "__main__":
    main()
