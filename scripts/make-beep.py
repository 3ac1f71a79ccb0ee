#!/usr/bin/env python3
"""Writes assets/audio/beep.wav: the short tone the cart plays on every addition.

A 1 kHz sine of 90 ms, 16-bit mono at 44.1 kHz, with 5 ms fades so that it does not click.
Run it again only to change the tone; the generated file is kept in the repository.
"""
import math
import os
import struct
import wave

RATE = 44100
FREQ = 1000.0
LENGTH = 0.09
FADE = 0.005
VOLUME = 0.5

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "assets", "audio", "beep.wav")
os.makedirs(os.path.dirname(out), exist_ok=True)

n = int(RATE * LENGTH)
fade = int(RATE * FADE)
frames = bytearray()
for i in range(n):
    gain = min(1.0, i / fade, (n - 1 - i) / fade)
    sample = VOLUME * gain * math.sin(2 * math.pi * FREQ * i / RATE)
    frames += struct.pack("<h", int(sample * 32767))

with wave.open(out, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(bytes(frames))
