#pragma once

namespace kestrum
{

// The pole step shared by the matched bell, high-pass and low-pass designs:
// poles by impulse invariance of the analogue prototype, plus the squared
// pole polynomial at DC, Nyquist and the mid term, and the frequency
// weights, from which each design solves its numerator so that the digital
// magnitude matches the analogue one at DC and at the corner or centre.
struct MatchedPoles
{
    double a1, a2;
    double A0, A1, A2;
    double phi0, phi1, phi2;
};

// `d` is the frequency as a fraction of the Nyquist frequency (2 f / fs);
// `poleQuality` the prototype's pole Q. Under-damped poles (4 Q^2 > 1) take
// the cosine branch, the others the hyperbolic one.
MatchedPoles designMatchedPoles (double d, double poleQuality) noexcept;

} // namespace kestrum
