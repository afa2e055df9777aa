#!/usr/bin/env python3
"""Writes GoldenResponses.h: the filters' magnitudes and the saturator's step
response, computed here from the published design formulas alone (plain
Python doubles, no code of the plug-in), for the tests to hold the shipped
classes to.

    python3 tests/dsp/golden/compute.py > tests/dsp/golden/GoldenResponses.h

Every setting goes in as the host sends it (single-precision floats) and runs
at eight times a 44.1 kHz host rate, as the chain runs the filters.
"""
import cmath
import math
import struct


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


FS = f32(8 * 44100.0)


def poles(f, fs, qp):
    """The matched design's common pole step."""
    d = 2.0 * f / fs
    r = math.exp(-(math.pi / 2.0) * d / qp)
    if 4.0 * qp * qp > 1.0:
        c = math.cos(math.sqrt(1.0 - 1.0 / (4.0 * qp * qp)) * math.pi * d)
    else:
        c = math.cosh(math.sqrt(1.0 / (4.0 * qp * qp) - 1.0) * math.pi * d)
    a1, a2 = -2.0 * r * c, r * r
    A0, A1, A2 = (1 + a1 + a2) ** 2, (1 - a1 + a2) ** 2, -4.0 * a2
    phi1 = math.sin(math.pi * d / 2.0) ** 2
    phi0 = 1.0 - phi1
    phi2 = 4.0 * phi0 * phi1
    return a1, a2, A0, A1, A2, phi0, phi1, phi2


def bell(frequency, gain_db, bandwidth):
    qd = bandwidth / 4.0
    g = 10.0 ** (gain_db / 20.0)
    a1, a2, A0, A1, A2, phi0, phi1, phi2 = poles(frequency, FS, qd * math.sqrt(g))
    R1 = g * g * (A0 * phi0 + A1 * phi1 + A2 * phi2)
    R2 = g * g * (A1 - A0 + 4.0 * (phi0 - phi1) * A2)
    B0 = A0
    B2 = (R1 - R2 * phi1 - B0) / (4.0 * phi1 * phi1)
    B1 = R2 + B0 + 4.0 * (phi1 - phi0) * B2
    s = 1.0 + a1 + a2
    b1 = (s - math.sqrt(B1)) / 2.0
    W = s - b1
    b0 = (W + math.sqrt(W * W + B2)) / 2.0
    b2 = -B2 / (4.0 * b0)
    return [(b0, b1, b2, a1, a2)]


def high_pass(cutoff, q=0.77):
    a1, a2, A0, A1, A2, phi0, phi1, phi2 = poles(cutoff, FS, q)
    R1 = A0 * phi0 + A1 * phi1 + A2 * phi2
    b0 = q * math.sqrt(R1) / (4.0 * phi1)
    return [(b0, -2.0 * b0, b0, a1, a2)]


def low_pass(cutoff, q=0.77):
    a1, a2, A0, A1, A2, phi0, phi1, phi2 = poles(f32(2.0 * cutoff), FS * 2.0, q)  # d = (2 cutoff in float) / fs
    R1 = A0 * phi0 + A1 * phi1 + A2 * phi2
    B1 = (R1 * q * q - A0 * phi0) / phi1
    b0 = (math.sqrt(A0) + math.sqrt(B1)) / 2.0
    return [(b0, math.sqrt(A0) - b0, 0.0, a1, a2)]


def shelf(gain_db, corner, low, q=0.71):
    A = 10.0 ** (gain_db / 40.0)
    w = 2.0 * math.pi * corner / FS
    alpha = math.sin(w) / (2.0 * q)
    c = math.cos(w)
    sa = 2.0 * math.sqrt(A) * alpha
    if low:
        b0 = A * ((A + 1) - (A - 1) * c + sa)
        b1 = 2 * A * ((A - 1) - (A + 1) * c)
        b2 = A * ((A + 1) - (A - 1) * c - sa)
        a0 = (A + 1) + (A - 1) * c + sa
        a1 = -2 * ((A - 1) + (A + 1) * c)
        a2 = (A + 1) + (A - 1) * c - sa
    else:
        b0 = A * ((A + 1) + (A - 1) * c + sa)
        b1 = -2 * A * ((A - 1) + (A + 1) * c)
        b2 = A * ((A + 1) + (A - 1) * c - sa)
        a0 = (A + 1) - (A - 1) * c + sa
        a1 = 2 * ((A - 1) - (A + 1) * c)
        a2 = (A + 1) - (A - 1) * c - sa
    B0, B1, B2, A1, A2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    # stored inverted
    return (1.0 / B0, A1 / B0, A2 / B0, B1 / B0, B2 / B0)


def tilt(t):
    if t > 0:
        c = 10.0 ** (-t / 20.0)
        low_db, high_db = 12.0 * (1 - c), -8.0 * (1 - c)
    elif t < 0:
        c = 10.0 ** (t / 20.0)
        low_db, high_db = -8.0 * (1 - c), 12.0 * (1 - c)
    else:
        low_db = high_db = 0.0
    return [shelf(low_db, f32(650.0), True), shelf(high_db, f32(844.0), False)]


def magnitude_db(sections, f):
    z = cmath.exp(-2j * math.pi * f / FS)  # z^-1
    h = 1.0
    for b0, b1, b2, a1, a2 in sections:
        h *= (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z)
    return 20.0 * math.log10(abs(h))


FREQUENCIES = [20.0, 85.0, 300.0, 1000.0, 2500.0, 6000.0, 15000.0, 20000.0]

# (filter, frequency or cutoff, gain dB, bandwidth) as the host sends them
SETTINGS = [
    ("bell", 85.0, 6.0, 3.0),
    ("bell", 2500.0, -9.0, 0.2),      # over-damped poles (hyperbolic branch)
    ("bell", 15000.0, 15.0, 10.0),
    ("bell", 300.0, -15.0, 1.0),
    ("highPass", 10.0, 0.0, 0.0),
    ("highPass", 120.0, 0.0, 0.0),
    ("highPass", 350.0, 0.0, 0.0),
    ("lowPass", 2000.0, 0.0, 0.0),
    ("lowPass", 9000.0, 0.0, 0.0),
    ("lowPass", 22000.0, 0.0, 0.0),
    ("tilt", 0.0, 3.0, 0.0),
    ("tilt", 0.0, -3.0, 0.0),
    ("tilt", 0.0, 1.25, 0.0),
]


def sections_for(kind, frequency, gain, bandwidth):
    if kind == "bell":
        return bell(f32(frequency), f32(gain), f32(bandwidth))
    if kind == "highPass":
        return high_pass(f32(frequency))
    if kind == "lowPass":
        return low_pass(f32(frequency))
    return tilt(f32(gain))


def saturator_steps(amplitude, n, ramp):
    """The saturation stage's first n outputs for a step of the amplitude,
    from a new stage (drive 1.0) restarted at FS (ramp) or with its fade-in
    already done."""
    drive, envelope, previous = 1.0, 0.0, 0.0
    ramp_length = int(0.1 * FS)
    out = []
    for i in range(n):
        x = amplitude
        drive = 0.8 * drive + (1.0 - 0.8) * 0.277
        m = abs(x)
        e = (0.5 * m + envelope - 0.5 * previous) * 0.5
        k = 0.05 / (0.05 + 1.0)
        v = (m - k * (e - envelope)) * 4.0 / ((m - e) * 1.4 * 0.3 + 1.0)
        h = math.copysign(v, x)
        envelope, previous = e, m
        u = h * drive
        if ramp:
            u *= i / ramp_length
        out.append(u)
    return out


STEP_SAMPLES = [0, 1, 2, 3, 5, 10, 40, 200]


def main():
    print("#pragma once")
    print()
    print("// Generated by tests/dsp/golden/compute.py from the design formulas alone;")
    print("// regenerate with: python3 tests/dsp/golden/compute.py > tests/dsp/golden/GoldenResponses.h")
    print()
    print("#include <array>")
    print()
    print("namespace kestrum::test::golden")
    print("{")
    print()
    print("enum class Filter { bell, highPass, lowPass, tilt };")
    print()
    print("struct Magnitude")
    print("{")
    print("    Filter filter;")
    print("    float frequency, gainDb, bandwidth; // the settings as the host sends them")
    print("    double at;                          // Hz")
    print("    double db;")
    print("};")
    print()
    print("// At eight times a 44.1 kHz host rate.")
    rows = []
    for kind, frequency, gain, bandwidth in SETTINGS:
        sections = sections_for(kind, frequency, gain, bandwidth)
        for at in FREQUENCIES:
            rows.append("    { Filter::%s, %sf, %sf, %sf, %.1f, %.17g }," % (kind, repr(frequency), repr(gain), repr(bandwidth), at, magnitude_db(sections, at)))
    print("inline constexpr std::array<Magnitude, %d> magnitudes { {" % len(rows))
    print("\n".join(rows))
    print("} };")
    print()
    print("struct StepSample")
    print("{")
    print("    bool fadingIn; // restarted at the rate, or with the fade-in done")
    print("    double amplitude;")
    print("    int sample;")
    print("    double value;")
    print("};")
    print()
    rows = []
    for ramp in (False, True):
        for amplitude in (0.5, -1.0):
            values = saturator_steps(amplitude, max(STEP_SAMPLES) + 1, ramp)
            for n in STEP_SAMPLES:
                rows.append("    { %s, %r, %d, %.17g }," % ("true" if ramp else "false", amplitude, n, values[n]))
    print("// A new stage (drive 1.0) fed a step from silence.")
    print("inline constexpr std::array<StepSample, %d> saturatorSteps { {" % len(rows))
    print("\n".join(rows))
    print("} };")
    print()
    print("} // namespace kestrum::test::golden")


if __name__ == "__main__":
    main()
