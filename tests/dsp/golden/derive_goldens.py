#!/usr/bin/env python3
"""Writes GoldenResponses.h: what the shipped filter sections and the
saturator must come to, derived from the analogue prototypes and from the
saturator's recursions solved in closed form. Nothing here forms a digital
coefficient: the filters' values are the prototypes' own poles, zeros and
magnitudes, the poles mapped by z = exp(s / fs), the shelves evaluated
through the bilinear map's frequency warping.

    python3 tests/dsp/golden/derive_goldens.py > tests/dsp/golden/GoldenResponses.h

Every setting goes in as the host sends it (single-precision floats) and runs
at eight times a 44.1 kHz host rate, as the chain runs the filters.
"""
import cmath
import math
import struct


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


FS = f32(8 * 44100.0)
POLE_Q = 0.77    # high-pass and low-pass
SHELF_Q = 0.71   # both tilt shelves
LOW_SHELF_CORNER, HIGH_SHELF_CORNER = f32(650.0), f32(844.0)


# --- Analogue prototypes, H(s) with s in rad/s --------------------------------

def bell_prototype(centre, gain_db, bandwidth):
    """Peaking prototype with unit gain at DC and at infinity and gain G at
    the centre: H(s) = (s^2 + s w0 sqrt(G) / Qd + w0^2) / (s^2 + s w0 / (Qd sqrt(G)) + w0^2),
    Qd a quarter of the bandwidth value; the poles' quality is Qd sqrt(G)."""
    w0, g, qd = 2.0 * math.pi * centre, 10.0 ** (gain_db / 20.0), bandwidth / 4.0
    pole_q = qd * math.sqrt(g)
    numerator = (1.0, w0 * g / pole_q, w0 * w0)
    denominator = (1.0, w0 / pole_q, w0 * w0)
    return numerator, denominator


def high_pass_prototype(corner):
    """H(s) = s^2 / (s^2 + s w0 / Q + w0^2)."""
    w0 = 2.0 * math.pi * corner
    return (1.0, 0.0, 0.0), (1.0, w0 / POLE_Q, w0 * w0)


def low_pass_prototype(corner):
    """H(s) = w0^2 / (s^2 + s w0 / Q + w0^2)."""
    w0 = 2.0 * math.pi * corner
    return (0.0, 0.0, w0 * w0), (1.0, w0 / POLE_Q, w0 * w0)


def evaluate(polynomial, s):
    c2, c1, c0 = polynomial
    return (c2 * s + c1) * s + c0


def slope(polynomial, s):
    c2, c1, _ = polynomial
    return 2.0 * c2 * s + c1


def magnitude_db(prototype, frequency):
    numerator, denominator = prototype
    s = 2j * math.pi * frequency
    return 20.0 * math.log10(abs(evaluate(numerator, s) / evaluate(denominator, s)))


def slope_db_per_octave(prototype, frequency):
    """d(20 log10 |H(j w)|) / d(log2 w) = (20 ln 2 / ln 10) Re(s H'(s) / H(s)), s = j w."""
    numerator, denominator = prototype
    s = 2j * math.pi * frequency
    log_derivative = slope(numerator, s) / evaluate(numerator, s) - slope(denominator, s) / evaluate(denominator, s)
    return 20.0 * math.log10(2.0) * (s * log_derivative).real


def roots(polynomial):
    """Both roots of c2 s^2 + c1 s + c0 (c2 = 1), from the discriminant as a
    complex number so that over-damped and under-damped poles come alike."""
    _, c1, c0 = polynomial
    root = cmath.sqrt(c1 * c1 / 4.0 - c0)
    return -c1 / 2.0 + root, -c1 / 2.0 - root


def impulse_invariant(s):
    return cmath.exp(s / FS)


# --- Tilt: the mapping to shelf gains, and the shelves through the bilinear map

def shelf_gains(tilt_db):
    """The raised shelf gets 12 (1 - c), the lowered one 8 (1 - c)."""
    if tilt_db > 0.0:
        c = 10.0 ** (-tilt_db / 20.0)
        return 12.0 * (1.0 - c), -8.0 * (1.0 - c)
    if tilt_db < 0.0:
        c = 10.0 ** (tilt_db / 20.0)
        return -8.0 * (1.0 - c), 12.0 * (1.0 - c)
    return 0.0, 0.0


def shelf_level_db(gain_db, corner, low, frequency):
    """The cookbook shelf is the bilinear transform, pre-warped at its corner,
    of the analogue shelf (corner at 1 rad/s, A = 10^(g/40)):
        low:  H(s) = A (s^2 + s sqrt(A) / Q + A) / (A s^2 + s sqrt(A) / Q + 1)
        high: H(s) = A (A s^2 + s sqrt(A) / Q + 1) / (s^2 + s sqrt(A) / Q + A)
    so the digital shelf at f is the analogue one at s = j tan(pi f / fs) / tan(pi F / fs).
    The section holds the shelf inverted: its level is the shelf's, negated."""
    a = 10.0 ** (gain_db / 40.0)
    r = math.sqrt(a) / SHELF_Q
    if frequency >= FS / 2.0:  # s -> infinity
        h = 1.0 if low else a * a
    else:
        s = 1j * math.tan(math.pi * frequency / FS) / math.tan(math.pi * corner / FS)
        if low:
            h = a * (s * s + r * s + a) / (a * s * s + r * s + 1.0)
        else:
            h = a * (a * s * s + r * s + 1.0) / (s * s + r * s + a)
    return -20.0 * math.log10(abs(h))


# --- The saturator's step response in closed form -----------------------------

def saturator_step(amplitude, n, fading_in):
    """A new stage (drive 1.0, envelope and previous magnitude 0) fed a step
    of the amplitude from sample 0 on. The recursions solve to
        drive_n    = 0.277 + (1 - 0.277) 0.8^(n+1)
        envelope_n = 0.25 m 0.5^n            (m = |amplitude|; envelope_-1 = 0)
        v_n        = 4 (m - k (envelope_n - envelope_n-1)) / (0.42 (m - envelope_n) + 1),  k = 0.05 / 1.05
        u_n        = sign(amplitude) v_n drive_n, times n / 35280 while fading in
    (the fade-in lasts a tenth of a second at the rate, 35280 samples)."""
    m = abs(amplitude)
    drive = 0.277 + (1.0 - 0.277) * 0.8 ** (n + 1)
    envelope = 0.25 * m * 0.5 ** n
    previous_envelope = 0.25 * m * 0.5 ** (n - 1) if n > 0 else 0.0
    k = 0.05 / 1.05
    v = 4.0 * (m - k * (envelope - previous_envelope)) / (0.42 * (m - envelope) + 1.0)
    u = math.copysign(v, amplitude) * drive
    if fading_in:
        u *= n / int(0.1 * FS)
    return u


# --- Settings: each filter type, the ranges' ends, extreme Q amounts -----------

# (frequency, gain dB, bandwidth) as the host sends them
BELLS = [
    (85.0, 6.0, 3.0),
    (30.0, 15.0, 10.0),      # lowest centre, narrowest band, most boost
    (30.0, -15.0, 0.2),      # lowest centre, widest band, most cut
    (300.0, -15.0, 1.0),
    (2500.0, -9.0, 0.2),     # over-damped poles
    (1000.0, 0.5, 2.0),      # poles just under-damped (4 Qp^2 slightly above 1)
    (1000.0, -0.5, 2.0),     # poles just over-damped
    (10000.0, -15.0, 0.2),
    (15000.0, 15.0, 10.0),
    (22000.0, 15.0, 10.0),   # highest centre
    (22000.0, -15.0, 0.2),
]
# 0 dB bells: the low band's defaults, the narrowest at the lowest centre
# and further up, and a double pole (4 Qp^2 exactly 1)
TRANSPARENT_BELLS = [(85.0, 0.0, 3.0), (30.0, 0.0, 10.0), (640.0, 0.0, 10.0), (1000.0, 0.0, 2.0)]
TRANSPARENT_FREQUENCIES = [0.0, 20.0, 1000.0, 20000.0, FS / 2.0]
HIGH_PASSES = [10.0, 120.0, 350.0]
LOW_PASSES = [2000.0, 9000.0, 22000.0]
TILTS = [3.0, -3.0, 1.25, -0.5, 0.0]
SHELF_FREQUENCIES = [0.0, 100.0, 1000.0, 5000.0, 20000.0, FS / 2.0]
STEP_SAMPLES = [0, 1, 2, 3, 5, 10, 40, 200]


def host(x):
    return repr(f32(x)) + "f"


def setting(kind, frequency=0.0, gain=0.0, bandwidth=0.0):
    return "{ Filter::%s, %s, %s, %s }" % (kind, host(frequency), host(gain), host(bandwidth))


def prototype_for(kind, frequency, gain, bandwidth):
    if kind == "bell":
        return bell_prototype(f32(frequency), f32(gain), f32(bandwidth))
    if kind == "highPass":
        return high_pass_prototype(f32(frequency))
    return low_pass_prototype(f32(frequency))


def matched_settings():
    return ([("bell",) + b for b in BELLS]
            + [("highPass", f, 0.0, 0.0) for f in HIGH_PASSES]
            + [("lowPass", f, 0.0, 0.0) for f in LOW_PASSES])


def number(x):
    return "%.17g" % x


def root_text(z):
    return "{ %s, %s }" % (number(z.real), number(z.imag))


def table(name, kind, rows):
    print("inline constexpr std::array<%s, %d> %s { {" % (kind, len(rows), name))
    print("\n".join(rows))
    print("} };")
    print()


def main():
    print("#pragma once")
    print()
    print("// Written by tests/dsp/golden/derive_goldens.py from the analogue prototypes")
    print("// and the saturator's closed-form step response; regenerate with")
    print("//     python3 tests/dsp/golden/derive_goldens.py > tests/dsp/golden/GoldenResponses.h")
    print()
    print("#include <array>")
    print()
    print("namespace kestrum::test::golden")
    print("{")
    print()
    print("// Eight times a 44.1 kHz host rate, where the chain runs the filters.")
    print("inline constexpr double rate = %s;" % number(FS))
    print()
    print("enum class Filter { bell, highPass, lowPass, tilt };")
    print()
    print("struct Setting")
    print("{")
    print("    Filter filter;")
    print("    float frequency, gainDb, bandwidth; // as the host sends them")
    print("};")
    print()
    print("struct Root")
    print("{")
    print("    double re, im;")
    print("};")
    print()

    print("struct RootPair")
    print("{")
    print("    Setting setting;")
    print("    Root first, second;")
    print("};")
    print()
    print("// Poles by impulse invariance: the roots s of the prototype's denominator")
    print("// s^2 + s w0 / Qp + w0^2 (bell: Qp = bandwidth / 4 * sqrt(G); high- and")
    print("// low-pass: Qp = 0.77), mapped by z = exp(s / rate).")
    rows = []
    for kind, frequency, gain, bandwidth in matched_settings():
        _, denominator = prototype_for(kind, frequency, gain, bandwidth)
        p, q = (impulse_invariant(s) for s in roots(denominator))
        rows.append("    { %s, %s, %s }," % (setting(kind, frequency, gain, bandwidth), root_text(p), root_text(q)))
    table("poles", "RootPair", rows)

    print("// Zeros of the high-pass: the prototype's double zero at s = 0, mapped by")
    print("// z = exp(s / rate) to z = 1.")
    rows = []
    for frequency in HIGH_PASSES:
        numerator, _ = high_pass_prototype(f32(frequency))
        p, q = (impulse_invariant(s) for s in roots(numerator))
        rows.append("    { %s, %s, %s }," % (setting("highPass", frequency), root_text(p), root_text(q)))
    table("highPassZeros", "RootPair", rows)

    print("struct Level")
    print("{")
    print("    Setting setting;")
    print("    double at; // Hz")
    print("    double db;")
    print("};")
    print()
    print("// The matching points: 20 log10 |H(j 2 pi f)| of the analogue prototype at")
    print("// DC and at the centre (bell) or the corner (high-pass, low-pass). The")
    print("// high-pass's DC is its zeros, above.")
    rows = []
    for kind, frequency, gain, bandwidth in matched_settings():
        prototype = prototype_for(kind, frequency, gain, bandwidth)
        points = []
        if kind != "highPass":
            points.append((0.0, "DC"))
        points.append((f32(frequency), "centre: the set gain" if kind == "bell" else "corner: 20 log10 0.77"))
        for at, what in points:
            rows.append("    { %s, %s, %s }, // %s" % (setting(kind, frequency, gain, bandwidth), number(at),
                                                   number(magnitude_db(prototype, at)), what))
    table("matchingPoints", "Level", rows)

    print("// A 0 dB bell's prototype is H = 1: flat at every frequency, the centre")
    print("// and the Nyquist frequency among them.")
    rows = []
    for b in TRANSPARENT_BELLS:
        prototype = prototype_for("bell", *b)
        for at in sorted(set(TRANSPARENT_FREQUENCIES + [f32(b[0])])):
            rows.append("    { %s, %s, %s }," % (setting("bell", *b), number(at), number(magnitude_db(prototype, at))))
    table("transparentBells", "Level", rows)

    print("// The bell peaks (or dips) at its centre, as its prototype does: the slope")
    print("// of 20 log10 |H(j w)| over log2 w there, (20 ln 2 / ln 10) Re(s H'(s) / H(s))")
    print("// at s = j w0, in dB per octave.")
    rows = []
    for b in BELLS:
        prototype = prototype_for("bell", *b)
        rows.append("    { %s, %s, %s }," % (setting("bell", *b), number(f32(b[0])),
                                             number(slope_db_per_octave(prototype, f32(b[0])))))
    table("centreSlopes", "Level", rows)

    print("enum class Shelf { low, high };")
    print()
    print("struct ShelfLevel")
    print("{")
    print("    float tiltDb; // as the host sends it")
    print("    Shelf shelf;")
    print("    double at; // Hz")
    print("    double db;")
    print("};")
    print()
    print("// The tilt's two sections, each a cookbook shelf inverted: the shelf gains")
    print("// from the tilt (the raised shelf 12 (1 - c), the lowered one 8 (1 - c),")
    print("// c = 10^(-|t| / 20)), then the analogue shelf (corner 650 or 844 Hz, Q")
    print("// 0.71) at the frequency the bilinear map warps f to, negated. At DC the")
    print("// low section stands at minus the low shelf's gain and at the Nyquist")
    print("// frequency at 0 dB; the high section the other way round; each at half")
    print("// its level at its corner.")
    rows = []
    for tilt in TILTS:
        low_db, high_db = shelf_gains(f32(tilt))
        for shelf, gain_db, corner in (("low", low_db, LOW_SHELF_CORNER), ("high", high_db, HIGH_SHELF_CORNER)):
            for at in sorted(SHELF_FREQUENCIES + [corner]):
                rows.append("    { %s, Shelf::%s, %s, %s }," % (host(tilt), shelf, number(at),
                                                              number(shelf_level_db(gain_db, corner, shelf == "low", at))))
    table("shelfLevels", "ShelfLevel", rows)

    print("struct StepSample")
    print("{")
    print("    bool fadingIn; // restarted at the rate, or with the fade-in done")
    print("    double amplitude;")
    print("    int sample;")
    print("    double value;")
    print("};")
    print()
    print("// A new saturator (drive 1.0) fed a step from silence, from the recursions")
    print("// solved in closed form: drive 0.277 + 0.723 * 0.8^(n + 1), envelope")
    print("// |x| / 4 * 0.5^n, the curve on those, times n / 35280 while fading in.")
    rows = []
    for fading_in in (False, True):
        for amplitude in (0.5, -1.0):
            for n in STEP_SAMPLES:
                rows.append("    { %s, %r, %d, %s }," % ("true" if fading_in else "false", amplitude, n,
                                                       number(saturator_step(amplitude, n, fading_in))))
    table("saturatorSteps", "StepSample", rows)

    print("} // namespace kestrum::test::golden")


if __name__ == "__main__":
    main()
