#!/usr/bin/python3
"""Writes reference.csv: Butterworth responses computed with scipy.signal.

Run once with Debian's python3-scipy; the output is kept next to this script.

Rows:
  gain,design,rate,f0,f1,gain
  response,design,rate,f0,f1,f,magnitude,phase_rad
  phase_band,design,rate,f0,f1,f,magnitude,phase_rad
A phase_band row is the four-pole low-pass made of the band-pass's two least
damped pole pairs with the zeros (1 + z^-1)^4 and the band-pass's own gain.
"""
import math
import sys

import numpy as np
from scipy import signal

KINDS = {"Lp": "lowpass", "Hp": "highpass", "Bp": "bandpass"}

CASES = [
    # design, rate, f0, f1
    ("LpBu4", 44100, 22000, 0),
    ("LpBu4", 96000, 41000, 0),
    ("LpBu4", 192000, 45000, 0),
    ("LpBu4", 44100, 4.41, 0),
    ("LpBu6", 192000, 52000, 0),
    ("LpBu6", 48000, 300, 0),
    ("LpBu8", 48000, 10000, 0),
    ("LpBu8", 48000, 22000, 0),
    ("LpBu8", 192000, 5, 0),
    ("LpBu12", 96000, 2400, 0),
    ("LpBu12", 192000, 85000, 0),
    ("LpBu12", 192000, 19.2, 0),
    ("HpBu2", 48000, 20480, 0),
    ("HpBu2", 96000, 9.6, 0),
    ("HpBu8", 48000, 6000, 0),
    ("HpBu8", 192000, 2.5, 0),
    ("HpBu8", 96000, 41000, 0),
    ("HpBu12", 44100, 1000, 0),
    ("HpBu12", 192000, 85000, 0),
    ("HpBu12", 48000, 4.8, 0),
    ("BpBu4", 96000, 750, 1750),
    ("BpBu4", 48000, 15000, 23900),
    ("BpBu4", 192000, 19.2, 44.8),
    ("BpBu4", 44100, 3.75, 8.75),
    ("BpBu4", 192000, 2.5, 85000),
]

LP_HP_POINTS = [0.01, 0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 10.0, 100.0]
BP_POINTS = [0.1, 0.5, 1.0, 1.2, 1.5, 2.0, 5.0]  # times f0, plus f1 and 2 f1


def response(z, p, k, f, rate):
    _, h = signal.freqz_zpk(z, p, k, worN=[f], fs=rate)
    return h[0]


def row(*fields):
    return ",".join(f if isinstance(f, str) else repr(float(f)) for f in fields)


def main():
    out = [f"# made by make_reference.py with scipy {__import__('scipy').__version__}"]
    for design, rate, f0, f1 in CASES:
        kind = KINDS[design[:2]]
        order = int(design[4:])
        wn = [f0, f1] if kind == "bandpass" else f0
        z, p, k = signal.butter(order, wn, btype=kind, fs=rate, output="zpk")
        out.append(row("gain", design, rate, f0, f1, k))
        if kind == "bandpass":
            freqs = [f0 * m for m in BP_POINTS] + [f1, 2 * f1]
        else:
            freqs = [f0 * m for m in LP_HP_POINTS]
        freqs = [f for f in freqs if f < 0.5 * rate]
        for f in freqs:
            h = response(z, p, k, f, rate)
            out.append(row("response", design, rate, f0, f1, f, abs(h), np.angle(h)))
        if kind == "bandpass":
            # Least damped analogue pole pairs, taken to the z plane.
            warped = [2 * rate * math.tan(math.pi * f / rate) for f in (f0, f1)]
            _, pa, _ = signal.butter(order, warped, btype=kind, analog=True, output="zpk")
            upper = sorted((q for q in pa if q.imag > 0), key=lambda q: -q.real / abs(q))
            pair = upper[:2]
            pair += [q.conjugate() for q in pair]
            _, pz, _ = signal.bilinear_zpk([], pair, 1.0, rate)
            for f in freqs:
                h = response([-1.0] * 4, pz, k, f, rate)
                out.append(row("phase_band", design, rate, f0, f1, f, abs(h), np.angle(h)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
