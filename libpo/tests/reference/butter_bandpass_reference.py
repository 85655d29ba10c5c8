#!/usr/bin/env python3
"""Reference numbers for the band-pass design tests (po_dsp_test.cpp).

The frequency response is computed without second-order sections, pole splitting or a gain
constant: the normalised analog Butterworth low-pass H(p) = 1 / prod(p - p_k), with poles
p_k = exp(j pi (2k + n + 1) / (2n)), is evaluated at the low-pass-to-band-pass image
p = (s^2 + w0^2) / (s bw) of the bilinear-transform frequency s = 4 j tan(pi f / fs)
(pre-warped band edges w = 4 tan(pi f_edge / fs)). Only the Python standard library is used.

The section coefficients (a1, a2 per section) follow the designer's pole order: for each
prototype pole in turn the "plus" band-pass pole, then all "minus" poles, keeping those whose
bilinear image lies in the upper half plane. Run once; the output was pasted into the test.
"""
import cmath
import math

DESIGNS = [
    # n sections, low Hz, high Hz, sample rate Hz, frequencies to evaluate
    (4, 6000.0, 9500.0, 48000.0, [0.0, 3000.0, 6000.0, 7500.0, 9500.0, 12000.0, 20000.0]),
    (6, 1500.0, 18000.0, 44100.0, [500.0, 1500.0, 5000.0, 7812.5, 18000.0, 20000.0]),
    (2, 300.0, 3400.0, 8000.0, [100.0, 300.0, 1000.0, 3400.0, 3900.0]),
]


def response(n, low, high, fs, f):
    w_low = 4 * math.tan(math.pi * low / fs)
    w_high = 4 * math.tan(math.pi * high / fs)
    bw = w_high - w_low
    w0sq = w_low * w_high
    s = 4j * math.tan(math.pi * f / fs)
    if s == 0:
        return 0j
    p = (s * s + w0sq) / (s * bw)
    h = 1
    for k in range(n):
        h /= p - cmath.exp(1j * math.pi * (2 * k + n + 1) / (2 * n))
    return h


def sections(n, low, high, fs):
    w_low = 4 * math.tan(math.pi / 2 * low / (fs / 2))
    w_high = 4 * math.tan(math.pi / 2 * high / (fs / 2))
    bw = w_high - w_low
    w0sq = w_low * w_high
    plus, minus = [], []
    for i in range(n):
        theta = (2 * i - n + 1) * math.pi / (2 * n)
        q = complex(-math.cos(theta), -math.sin(theta)) * bw / 2
        r = cmath.sqrt(q * q - w0sq)
        plus.append(q + r)
        minus.append(q - r)
    kept = [(4 + s) / (4 - s) for s in plus + minus]
    return [(-2 * z.real, abs(z) ** 2) for z in kept if z.imag > 0]


for n, low, high, fs, freqs in DESIGNS:
    print(f"// n = {n}, {low:g}..{high:g} Hz at {fs:g} Hz: frequency, Re H, Im H")
    for f in freqs:
        h = response(n, low, high, fs, f)
        print(f"{{{f!r}, {h.real!r}, {h.imag!r}}},")
    if n == 4:
        print("// sections: a1, a2")
        for a1, a2 in sections(n, low, high, fs):
            print(f"{{{a1!r}, {a2!r}}},")
