/*
 * Maps a frequency and pole Q to the digital pole coefficients and the terms the filter designs
 * solve their numerators from.
 */
#include "MatchedPoles.h"

#include <cmath>

namespace kestrum
{

MatchedPoles designMatchedPoles (double d, double poleQuality) noexcept
{
    constexpr double pi = 3.141592653589793238;
    const double w0 = pi * d;
    const double r = std::exp (-0.5 * w0 / poleQuality);
    const double fourQSquared = 4.0 * poleQuality * poleQuality;
    // At a Q of exactly 0.5 the root is zero and the factor 1: a double real pole at r.
    const double c = fourQSquared > 1.0 ? std::cos (std::sqrt (1.0 - 1.0 / fourQSquared) * w0)
                                        : std::cosh (std::sqrt (1.0 / fourQSquared - 1.0) * w0);

    MatchedPoles p {};
    p.a1 = -2.0 * r * c;
    p.a2 = r * r;
    const double dcTerm = 1.0 + p.a1 + p.a2;
    const double nyquistTerm = 1.0 - p.a1 + p.a2;
    p.A0 = dcTerm * dcTerm;
    p.A1 = nyquistTerm * nyquistTerm;
    p.A2 = -4.0 * p.a2;

    const double s = std::sin (0.5 * w0);
    p.phi1 = s * s;
    // The squared cosine of half the angle, so phi0 and phi1 sum to one.
    p.phi0 = 1.0 - p.phi1;
    p.phi2 = 4.0 * p.phi0 * p.phi1;
    return p;
}

} // namespace kestrum
