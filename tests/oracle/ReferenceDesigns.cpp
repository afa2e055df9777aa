#include "ReferenceDesigns.h"

#include <cmath>

namespace kestrum::oracle
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    double squared (double v) { return v * v; }

    // What the matched designs share: the poles, the squared pole
    // polynomial's terms (at DC, at Nyquist, and the cross term) and the
    // frequency weights, from which each design solves its numerator.
    struct MatchedPoleTerms
    {
        double a1 = 0.0, a2 = 0.0;
        double poly[3] {};   // A0, A1, A2
        double weight[3] {}; // phi0, phi1, phi2

        // A0 phi0 + A1 phi1 + A2 phi2, summed in that order.
        double weightedSum() const
        {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += poly[k] * weight[k];
            return sum;
        }
    };

    // `nyquistFraction` is the frequency as a fraction of the Nyquist
    // frequency, 2 f / fs.
    MatchedPoleTerms matchedPoles (double nyquistFraction, double poleQuality)
    {
        const double omega = pi * nyquistFraction;
        const double radius = std::exp (-(pi / 2.0) * nyquistFraction / poleQuality);

        // An under-damped prototype has a complex pole pair (cosine), an
        // over- or critically damped one a real pair (hyperbolic cosine).
        const double inverseFourQSquared = 1.0 / (4.0 * poleQuality * poleQuality);
        double poleCosine = 1.0;
        if (4.0 * poleQuality * poleQuality > 1.0)
            poleCosine = std::cos (std::sqrt (1.0 - inverseFourQSquared) * omega);
        else
            poleCosine = std::cosh (std::sqrt (inverseFourQSquared - 1.0) * omega);

        MatchedPoleTerms terms;
        terms.a2 = squared (radius);
        terms.a1 = -2.0 * radius * poleCosine;
        terms.poly[0] = squared (1.0 + terms.a1 + terms.a2);
        terms.poly[1] = squared (1.0 - terms.a1 + terms.a2);
        terms.poly[2] = -4.0 * terms.a2;
        terms.weight[1] = squared (std::sin (omega / 2.0));
        terms.weight[0] = 1.0 - terms.weight[1];
        terms.weight[2] = 4.0 * terms.weight[0] * terms.weight[1];
        return terms;
    }

    // The bell's squared numerator B0, B1, B2: the DC value is the poles'
    // own (a bell has unity gain there), the value and the slope at the
    // centre are the prototype's, scaled by the squared gain.
    struct SquaredNumerator
    {
        double B0, B1, B2;
    };

    SquaredNumerator bellSquaredNumerator (const MatchedPoleTerms& t, double gainSquared)
    {
        const double phi0 = t.weight[0], phi1 = t.weight[1];
        const double atCentre = gainSquared * t.weightedSum();
        const double slope = gainSquared * (t.poly[1] - t.poly[0] + 4.0 * (phi0 - phi1) * t.poly[2]);

        SquaredNumerator n { t.poly[0], 0.0, 0.0 };
        n.B2 = (atCentre - slope * phi1 - n.B0) / (4.0 * phi1 * phi1);
        n.B1 = slope + n.B0 + 4.0 * (phi1 - phi0) * n.B2;
        return n;
    }

    // One cookbook shelf normalised by its a0, returned inverted and
    // renormalised by its b0. `side` is +1 for the low shelf and -1 for the
    // high one: the high shelf is the low shelf with cos w and the
    // first-order coefficients negated (exact sign changes, so every value
    // rounds as the written-out formulas do).
    SectionCoefficients invertedShelf (double side, double gainDb, float corner, double quality, double sampleRate)
    {
        const double A = std::pow (10.0, gainDb / 40.0);
        const double w = 2.0 * pi * static_cast<double> (corner) / sampleRate;
        const double alpha = std::sin (w) / (2.0 * quality);
        const double cosine = std::cos (w);
        const double beta = 2.0 * std::sqrt (A) * alpha;
        const double plus = A + 1.0, minus = A - 1.0;

        // b0, b1, b2, a0, a1, a2 of the shelf itself.
        double shelf[6];
        shelf[0] = A * ((plus - side * minus * cosine) + beta);
        shelf[1] = side * 2.0 * A * (minus - side * plus * cosine);
        shelf[2] = A * ((plus - side * minus * cosine) - beta);
        shelf[3] = (plus + side * minus * cosine) + beta;
        shelf[4] = -2.0 * side * (minus + side * plus * cosine);
        shelf[5] = (plus + side * minus * cosine) - beta;

        const double a0 = shelf[3];
        for (double& coefficient : shelf)
            coefficient /= a0;

        // The section's numerator is the shelf's denominator and the other
        // way round.
        const double B0 = shelf[0];
        return { 1.0 / B0, shelf[4] / B0, shelf[5] / B0, shelf[1] / B0, shelf[2] / B0 };
    }
} // namespace

SectionCoefficients matchedBell (double frequency, double bandwidth, double gainDb, double sampleRate)
{
    const double linearGain = std::pow (10.0, gainDb / 20.0);
    const double designQuality = bandwidth / 4.0; // a quarter of the knob's value
    const auto terms = matchedPoles (2.0 * frequency / sampleRate, designQuality * std::sqrt (linearGain));
    const auto numerator = bellSquaredNumerator (terms, linearGain * linearGain);

    // Factoring the squared numerator; 1 + a1 + a2 stands for the square
    // root of B0 (the same value, without the rounding).
    const double rootB0 = 1.0 + terms.a1 + terms.a2;
    const double b1 = (rootB0 - std::sqrt (numerator.B1)) / 2.0;
    const double rest = rootB0 - b1;
    const double b0 = (rest + std::sqrt (rest * rest + numerator.B2)) / 2.0;
    return { b0, b1, -numerator.B2 / (4.0 * b0), terms.a1, terms.a2 };
}

SectionCoefficients matchedHighPass (double cutoff, double poleQuality, double sampleRate)
{
    const auto terms = matchedPoles (2.0 * cutoff / sampleRate, poleQuality);
    const double b0 = poleQuality * std::sqrt (terms.weightedSum()) / (4.0 * terms.weight[1]);
    return { b0, -2.0 * b0, b0, terms.a1, terms.a2 };
}

SectionCoefficients matchedLowPass (float cutoff, double poleQuality, double sampleRate)
{
    const float twiceCutoff = 2.0f * cutoff;
    const auto terms = matchedPoles (static_cast<double> (twiceCutoff) / sampleRate, poleQuality);
    const double B1 = (terms.weightedSum() * poleQuality * poleQuality - terms.poly[0] * terms.weight[0]) / terms.weight[1];
    const double rootA0 = std::sqrt (terms.poly[0]);
    const double b0 = (rootA0 + std::sqrt (B1)) / 2.0;
    return { b0, rootA0 - b0, 0.0, terms.a1, terms.a2 };
}

ShelfGains tiltShelfGains (double tiltDb)
{
    if (tiltDb == 0.0)
        return {};
    const bool liftsHighs = tiltDb > 0.0; // a NaN tilt goes the negative way
    const double c = std::pow (10.0, (liftsHighs ? -tiltDb : tiltDb) / 20.0);
    const double raised = 12.0 * (1.0 - c), lowered = -8.0 * (1.0 - c);
    return liftsHighs ? ShelfGains { raised, lowered } : ShelfGains { lowered, raised };
}

SectionCoefficients invertedLowShelf (double gainDb, float corner, double quality, double sampleRate)
{
    return invertedShelf (1.0, gainDb, corner, quality, sampleRate);
}

SectionCoefficients invertedHighShelf (double gainDb, float corner, double quality, double sampleRate)
{
    return invertedShelf (-1.0, gainDb, corner, quality, sampleRate);
}

} // namespace kestrum::oracle
