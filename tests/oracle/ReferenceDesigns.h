#pragma once

// The chain's filter designs as plain functions of their settings, each
// returning one coefficient set (the leading feedback coefficient is 1).
namespace kestrum::oracle
{

struct SectionCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0; // feed-forward
    double a1 = 0.0, a2 = 0.0;           // feedback
};

// Matched second-order designs: poles by impulse invariance, magnitude
// matched to the analogue prototype at DC, Nyquist and the corner or centre.
// `bandwidth` is the band's Q value as the knob gives it.
SectionCoefficients matchedBell (double frequency, double bandwidth, double gainDb, double sampleRate);
SectionCoefficients matchedHighPass (double cutoff, double poleQuality, double sampleRate);
// The cutoff is doubled in single precision, as the parameter gives it.
SectionCoefficients matchedLowPass (float cutoff, double poleQuality, double sampleRate);

// The tone control's two shelf gains (dB, before inversion) for a tilt in
// dB. Deliberately asymmetric: 12 for the raised shelf, 8 for the lowered.
struct ShelfGains
{
    double lowDb = 0.0, highDb = 0.0;
};
ShelfGains tiltShelfGains (double tiltDb);

// A cookbook shelf, stored inverted: numerator and denominator exchanged.
SectionCoefficients invertedLowShelf (double gainDb, float corner, double quality, double sampleRate);
SectionCoefficients invertedHighShelf (double gainDb, float corner, double quality, double sampleRate);

} // namespace kestrum::oracle
