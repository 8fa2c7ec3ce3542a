#!/usr/bin/env python3
"""Writes the game's sound effects under data/sfx/ (mono, 16-bit, 44100 Hz WAV).

Usage: make_sfx.py [output folder]   (default: data/sfx beside this script's
repository root)

Everything is synthesised here from sines and seeded noise, so the files are
the same on every run: a pencil-on-wood knock for the hits (hit_002 .. hit_007,
soft to hard), a glassy two-note chime for a star, a soft click for menus, a
small metallic tick for pins, a dry snap for ropes and a short marimba phrase
for the end of a level.
"""
import math
import os
import random
import struct
import sys

RATE = 44100


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def mix(target, source, offset=0.0, gain=1.0):
    start = int(RATE * offset)
    need = start + len(source)
    if len(target) < need:
        target.extend([0.0] * (need - len(target)))
    for i, value in enumerate(source):
        target[start + i] += value * gain
    return target


def partials(frequency, seconds, modes, decay, attack=0.002):
    """A struck body: sines at frequency * ratio with their own gains and
    exponential decay times, a short attack ramp against clicks."""
    count = int(RATE * seconds)
    out = []
    for i in range(count):
        t = i / RATE
        value = 0.0
        for ratio, gain, tau in modes:
            value += gain * math.exp(-t / (decay * tau)) * math.sin(2 * math.pi * frequency * ratio * t)
        if t < attack:
            value *= t / attack
        out.append(value)
    return out


def noise_burst(seconds, seed, cutoff, decay):
    """Seeded white noise through a one-pole low-pass, fading out."""
    rng = random.Random(seed)
    count = int(RATE * seconds)
    alpha = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    low = 0.0
    out = []
    for i in range(count):
        t = i / RATE
        low += alpha * (rng.uniform(-1.0, 1.0) - low)
        out.append(low * math.exp(-t / decay))
    return out


def high_pass(samples, cutoff):
    alpha = math.exp(-2 * math.pi * cutoff / RATE)
    out, last_in, last_out = [], 0.0, 0.0
    for value in samples:
        last_out = alpha * (last_out + value - last_in)
        last_in = value
        out.append(last_out)
    return out


def finish(samples, peak):
    """Scaled to the peak, with a 5 ms fade at the end."""
    top = max(abs(v) for v in samples) or 1.0
    fade = int(RATE * 0.005)
    out = []
    for i, value in enumerate(samples):
        gain = peak / top
        left = len(samples) - 1 - i
        if left < fade:
            gain *= left / fade
        out.append(int(round(max(-1.0, min(1.0, value * gain)) * 32767)))
    return out


def wav_bytes(samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
            b"data" + struct.pack("<I", len(data)) + data)


def hit(strength):
    """Soft (2) to hard (7): louder, brighter, a little lower and longer."""
    s = (strength - 2) / 5.0
    frequency = 330 - 90 * s
    length = 0.09 + 0.14 * s
    body = partials(frequency, length, [(1.0, 1.0, 1.0), (2.76, 0.45 + 0.3 * s, 0.45), (5.4, 0.15 + 0.25 * s, 0.25)],
                    decay=0.025 + 0.03 * s)
    knock = noise_burst(0.03 + 0.02 * s, seed=100 + strength, cutoff=1800 + 3000 * s, decay=0.006 + 0.004 * s)
    sound = mix(body, knock, gain=0.5 + 0.4 * s)
    return finish(high_pass(sound, 60), 0.3 + 0.55 * s)


def star():
    first = partials(1318.5, 0.5, [(1.0, 1.0, 1.0), (2.0, 0.3, 0.6), (3.01, 0.12, 0.35)], decay=0.12)
    second = partials(1975.5, 0.7, [(1.0, 1.0, 1.0), (2.0, 0.25, 0.6), (3.0, 0.1, 0.35)], decay=0.18)
    sparkle = high_pass(noise_burst(0.05, seed=7, cutoff=9000, decay=0.01), 4000)
    sound = mix(mix(mix(silence(0.8), first, 0.0, 0.8), second, 0.07, 0.9), sparkle, 0.07, 0.15)
    return finish(sound, 0.6)


def click():
    tick = high_pass(noise_burst(0.012, seed=3, cutoff=6000, decay=0.0015), 800)
    tone = partials(1480, 0.05, [(1.0, 1.0, 1.0), (2.3, 0.3, 0.5)], decay=0.008)
    return finish(mix(tone, tick, gain=0.7), 0.45)


def pin():
    tick = high_pass(noise_burst(0.015, seed=11, cutoff=8000, decay=0.002), 1500)
    ring = partials(2637, 0.25, [(1.0, 1.0, 1.0), (2.71, 0.35, 0.4), (4.1, 0.15, 0.25)], decay=0.04)
    return finish(mix(ring, tick, gain=1.2), 0.5)


def rope_snap():
    crack = high_pass(noise_burst(0.12, seed=23, cutoff=5000, decay=0.018), 300)
    thump = partials(140, 0.12, [(1.0, 1.0, 1.0)], decay=0.03)
    return finish(mix(crack, thump, gain=0.6), 0.7)


def level_end():
    sound = silence(1.6)
    # C5 E5 G5, then C6 held, a soft marimba.
    for offset, frequency, hold in ((0.0, 523.25, 1.0), (0.14, 659.25, 1.0), (0.28, 783.99, 1.0),
                                    (0.46, 1046.5, 2.2)):
        note = partials(frequency, 1.1, [(1.0, 1.0, 1.0), (3.93, 0.25, 0.2), (9.2, 0.05, 0.1)],
                        decay=0.16 * hold, attack=0.003)
        mix(sound, note, offset, 0.8)
    return finish(sound, 0.6)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "sfx")
    os.makedirs(folder, exist_ok=True)
    sounds = {"hit_0%02d.wav" % s: hit(s) for s in range(2, 8)}
    sounds.update({"star_pick.wav": star(), "menu_click.wav": click(), "pin_place.wav": pin(),
                   "rope_snap.wav": rope_snap(), "level_end.wav": level_end()})
    for name, samples in sorted(sounds.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(wav_bytes(samples))
        print("wrote", os.path.join(folder, name))


if __name__ == "__main__":
    main()
