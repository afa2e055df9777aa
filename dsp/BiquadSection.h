#pragma once

#include <cmath>
#include <vector>

namespace kestrum
{

// One designed second-order set, a0 normalised to 1.
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    bool isFinite() const noexcept
    {
        return std::isfinite (b0) && std::isfinite (b1) && std::isfinite (b2) && std::isfinite (a1) && std::isfinite (a2);
    }

    // Both poles strictly inside the unit circle (the stability triangle:
    // |a2| < 1 and |a1| < 1 + a2).
    bool isStable() const noexcept { return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2; }

    // The designs hold for every setting at host rates of 8 kHz and more; at
    // a rate so low that a frequency lies past the oversampled Nyquist
    // frequency a square root can turn negative, or the poles leave the unit
    // circle. The section then passes the signal unchanged rather than
    // turning it into NaN or letting it grow without bound.
    BiquadCoefficients orIdentityIfUnusable() const noexcept
    {
        return isFinite() && isStable() ? *this : BiquadCoefficients {};
    }
};

// One channel's second-order section in direct form I, a0 normalised to 1.
// A new section is the identity with empty history.
struct BiquadSection
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;

    // The step as the oversampled loops run it, on one channel.
    double processSample (double x) noexcept;

    void setCoefficients (const BiquadCoefficients& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.a1;
        a2 = c.a2;
    }

    void clearHistory() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    bool hasFiniteHistory() const noexcept
    {
        return std::isfinite (x1) && std::isfinite (x2) && std::isfinite (y1) && std::isfinite (y2);
    }
};

// Sizes a filter's sections to a channel count: new channels start as the
// identity with empty history, surplus ones go, and the survivors become the
// identity again while keeping their history (the next design sets them).
inline void prepareSections (std::vector<BiquadSection>& sections, int numChannels)
{
    sections.resize (static_cast<size_t> (numChannels > 0 ? numChannels : 0));
    for (auto& section : sections)
        section.setCoefficients ({});
}

inline void copyCoefficients (std::vector<BiquadSection>& sections, const BiquadCoefficients& coefficients) noexcept
{
    const auto usable = coefficients.orIdentityIfUnusable();
    for (auto& section : sections)
        section.setCoefficients (usable);
}

} // namespace kestrum
