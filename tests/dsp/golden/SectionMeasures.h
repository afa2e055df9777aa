#pragma once

#include "dsp/BiquadSection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>

// What the golden test measures on a designed section (its level and slope
// at a frequency, its poles and zeros), each with its rounding floor: how far
// the measure can move when the five stored coefficients are each off by one
// rounding. The floor is large where poles and zeros crowd z = 1 (low
// frequencies at the oversampled rate) and tiny elsewhere, so a tolerance in
// floors is as tight as the stored section allows at every setting.
namespace kestrum::test::golden
{

using Complex = std::complex<double>;
using Roots = std::array<Complex, 2>;

inline constexpr double roundoff = std::numeric_limits<double>::epsilon();

struct Measure
{
    double value, floor;
};

// The section's numerator N and denominator D, and their derivatives in z,
// at z = exp (j 2 pi f / rate). They are summed in u = z - 1: poles and zeros
// near z = 1 would lose most of their digits in the plain powers of z, while
// the sums 2 b0 + b1, b0 + b1 + b2, 2 + a1 and 1 + a1 + a2 are exact in double
// for such sections.
struct SectionAt
{
    SectionAt (const BiquadSection& s, double frequency, double rate)
        : section (s), w (2.0 * 3.141592653589793238 * frequency / rate)
    {
        const double half = 0.5 * w;
        const Complex u = 2.0 * std::sin (half) * Complex (-std::sin (half), std::cos (half)); // exp (j w) - 1
        z = 1.0 + u;
        n = (s.b0 * u + (2.0 * s.b0 + s.b1)) * u + (s.b0 + s.b1 + s.b2);
        dn = 2.0 * s.b0 * u + (2.0 * s.b0 + s.b1);
        d = (u + (2.0 + s.a1)) * u + (1.0 + s.a1 + s.a2);
        dd = 2.0 * u + (2.0 + s.a1);
    }

    // 20 log10 |N / D|; a rounding of each coefficient moves |N| by up to
    // roundoff (|b0| + |b1| + |b2|) on the unit circle, |D| likewise.
    Measure levelDb() const
    {
        const double relative = numeratorSum() / std::abs (n) + denominatorSum() / std::abs (d);
        return { 20.0 * std::log10 (std::abs (n / d)), dbPerNeper * roundoff * relative };
    }

    // d (20 log10 |H|) / d (log2 f) = 20 log10 (2) w Re (j z (N' / N - D' / D)).
    Measure slopeDbPerOctave() const
    {
        const double scale = 20.0 * std::log10 (2.0) * w;
        const Complex logDerivative = dn / n - dd / d;
        const double nFloor = (2.0 * std::abs (section.b0) + std::abs (section.b1)) / std::abs (n)
                              + std::abs (dn) * numeratorSum() / std::norm (n);
        const double dFloor = (2.0 + std::abs (section.a1)) / std::abs (d) + std::abs (dd) * denominatorSum() / std::norm (d);
        return { scale * (Complex (0.0, 1.0) * z * logDerivative).real(), scale * roundoff * (nFloor + dFloor) };
    }

    BiquadSection section;
    double w;
    Complex z, n, dn, d, dd;

private:
    static constexpr double dbPerNeper = 8.685889638065036553; // 20 / ln 10

    double numeratorSum() const { return std::abs (section.b0) + std::abs (section.b1) + std::abs (section.b2); }
    double denominatorSum() const { return 1.0 + std::abs (section.a1) + std::abs (section.a2); }
};

// Both roots of z^2 + c1 z + c0, the discriminant with a single rounding so
// that the roots carry only what the coefficients' own rounding puts in them.
inline Roots rootsOf (double c1, double c0)
{
    const double h = -0.5 * c1;
    const double discriminant = std::fma (h, h, -c0);
    if (discriminant < 0.0)
        return { Complex (h, std::sqrt (-discriminant)), Complex (h, -std::sqrt (-discriminant)) };
    const double far = h + std::copysign (std::sqrt (discriminant), h); // no cancellation
    return { Complex (far, 0.0), far != 0.0 ? Complex (c0 / far, 0.0) : Complex (h, 0.0) };
}

inline Roots polesOf (const BiquadSection& s) { return rootsOf (s.a1, s.a2); }
inline Roots zerosOf (const BiquadSection& s) { return rootsOf (s.b1 / s.b0, s.b2 / s.b0); }

// How far two pairs of roots lie apart, in whichever pairing fits best.
inline double distance (const Roots& p, const Roots& q)
{
    return std::min (std::max (std::abs (p[0] - q[0]), std::abs (p[1] - q[1])),
                     std::max (std::abs (p[0] - q[1]), std::abs (p[1] - q[0])));
}

// A root p of z^2 + a1 z + a2 (other root q) moves by (p da1 + da2) / (p - q)
// for small changes of the coefficients.
inline double poleFloor (const BiquadSection& s)
{
    const auto poles = polesOf (s);
    const double separation = std::abs (poles[0] - poles[1]);
    double floor = 0.0;
    for (const auto& p : poles)
        floor = std::max (floor, roundoff * (std::abs (p) * std::abs (s.a1) + std::abs (s.a2)) / separation);
    return floor;
}

} // namespace kestrum::test::golden
