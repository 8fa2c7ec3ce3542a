#!/usr/bin/env python3
"""Writes the small sound files that the audio task's tests play.

Usage: make_audio_test_files.py [output folder]
(default: kest/backends/sdl_mixer/tests/data beside this script's repository root)

The WAV files are written here byte by byte (mono, 16-bit, 22050 Hz sine
tones); the OGG file is encoded from a WAV by sox, and skipped with a note
when sox is not installed.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

RATE = 22050


def tone(frequency, seconds, amplitude=0.4):
    count = int(RATE * seconds)
    # Short ramps at both ends so the tone starts and stops without a click.
    ramp = min(count // 10, RATE // 100)
    samples = []
    for i in range(count):
        gain = 1.0
        if ramp and i < ramp:
            gain = i / ramp
        elif ramp and i >= count - ramp:
            gain = (count - 1 - i) / ramp
        value = amplitude * gain * math.sin(2 * math.pi * frequency * i / RATE)
        samples.append(int(round(value * 32767)))
    return samples


def wav_bytes(samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write_wav(path, samples):
    with open(path, "wb") as out:
        out.write(wav_bytes(samples))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        root, "kest", "platform", "sdl_mixer", "tests", "data")
    os.makedirs(folder, exist_ok=True)

    # An effect, and a music that ends quickly (playlist tests).
    write_wav(os.path.join(folder, "effect.wav"), tone(880, 0.4))
    write_wav(os.path.join(folder, "music_short.wav"), tone(440, 0.25))

    # A music long enough to watch fades.
    sox = shutil.which("sox")
    if not sox:
        print("make_audio_test_files: sox not found, music.ogg not written")
        return
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "music.wav")
        write_wav(source, tone(330, 4.0))
        subprocess.run([sox, source, "-C", "0", os.path.join(folder, "music.ogg")], check=True)


if __name__ == "__main__":
    main()
