#!/usr/bin/env python3
"""Writes ontap.wav: a 40 ms tap click (a 1.8 kHz tone with a fast decay), 44.1 kHz, 16-bit mono PCM."""

import math
import struct
import sys
import wave

RATE = 44100
LENGTH_S = 0.040
FREQUENCY = 1800.0
DECAY = 120.0  # per second


def main(path: str) -> None:
    frames = bytearray()
    for i in range(int(RATE * LENGTH_S)):
        t = i / RATE
        attack = min(1.0, i / 40.0)  # about 1 ms of attack, so the click does not pop
        sample = 0.6 * attack * math.exp(-DECAY * t) * math.sin(2 * math.pi * FREQUENCY * t)
        frames += struct.pack("<h", int(sample * 32767))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ontap.wav")
