#pragma once

#include "SimdPath.h"

#include <cstdint>
#include <initializer_list>

namespace kestrum
{

// The oversampled loops run on a pair of channels at once, interleaved
// (left, right, left, right ...), so that one SIMD register of two doubles
// holds one frame. A mono or odd last channel runs with a silent partner.

// One value per channel of the pair.
struct LanePair
{
    alignas (16) double lane[2] { 0.0, 0.0 };
};

struct SectionLanes
{
    LanePair b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

struct SaturatorLanes
{
    LanePair drive, driveTarget, driveSmoothing, outputScale, kneeA, kneeB, transientAmount;
    LanePair envelope, previousMagnitude;
    int32_t rampPosition[2] { 0, 0 };
    int32_t rampLength[2] { 0, 0 };
    bool rampActive[2] { false, false };
};

// A switch that brings a stage in or takes it out: the stage's share of the
// output crosses between 0 (its input passes) and 1 (its output does) along
// a cubic with flat ends (a smoothstep from rest), which keeps the crossing
// free of clicks. A stage switched out keeps running, so a fade in starts
// from its real state.
struct SwitchFade
{
    bool on = true;       // where the switch stands, and so where the fade ends
    int32_t position = 0; // samples into the fade
    int32_t length = 0;   // position == length: no fade in progress
    double from = 1.0;    // the share where the fade began
    double slope = 0.0;   // ... and how fast it was moving then, per sample

    bool fading() const noexcept { return position < length; }

    // The stage's share for the next sample; then one sample on.
    double next() noexcept
    {
        if (position >= length)
            return on ? 1.0 : 0.0;
        const double share = shareAt (position++);
        return share < 0.0 ? 0.0 : (share > 1.0 ? 1.0 : share);
    }

    // A flip during a fade turns it round from where the share stands,
    // moving as it moves, so neither the share nor its slope jumps.
    void flip (bool nowOn, int32_t fadeLength) noexcept
    {
        if (nowOn == on)
            return;
        double share = on ? 1.0 : 0.0, moving = 0.0;
        if (fading())
        {
            share = shareAt (position);
            moving = slopeAt (position);
        }
        on = nowOn;
        from = share;
        slope = moving;
        position = 0;
        length = fadeLength;
    }

    // Straight to where the switch stands, as after preparing.
    void settle (bool nowOn) noexcept
    {
        on = nowOn;
        from = on ? 1.0 : 0.0;
        slope = 0.0;
        position = length = 0;
    }

private:
    // The cubic through (0, from) with the given slope to (1, target) at
    // rest, at sample p of the fade.
    double shareAt (int32_t p) const noexcept
    {
        const double t = static_cast<double> (p) / static_cast<double> (length);
        const double to = on ? 1.0 : 0.0;
        const double rise = t * t * (3.0 - 2.0 * t);
        const double carry = t * (1.0 - t) * (1.0 - t) * slope * static_cast<double> (length);
        return from + (to - from) * rise + carry;
    }

    double slopeAt (int32_t p) const noexcept
    {
        const double t = static_cast<double> (p) / static_cast<double> (length);
        const double to = on ? 1.0 : 0.0;
        const double rise = 6.0 * t * (1.0 - t);
        const double carry = (1.0 - t) * (1.0 - 3.0 * t) * slope * static_cast<double> (length);
        return ((to - from) * rise + carry) / static_cast<double> (length);
    }
};

// Everything the filters at the oversampled rate need for one pair of
// channels, copied in from the filters before a block and back after it.
struct FilterLanes
{
    SectionLanes bells[3]; // low, mid, high
    SaturatorLanes bellSaturators[3];
    SectionLanes highPass, lowPass, lowShelf, highShelf;
    SaturatorLanes lowPassSaturator;
    SwitchFade switches[4]; // low, mid and high band, tone section

    bool anyFading() const noexcept
    {
        return switches[0].fading() || switches[1].fading() || switches[2].fading() || switches[3].fading();
    }
};

// A half-band filter's history of interleaved frames, stored twice over
// (frames [0, length) and again at [length, 2 length)), so the newest
// `length` frames always lie side by side and nothing moves per sample.
struct FrameRing
{
    double* data = nullptr; // 4 * length doubles
    int length = 0;         // frames
    int position = 0;       // the newest frame

    void clear (int channel) noexcept
    {
        for (int i = 0; i < 2 * length; ++i)
            data[2 * i + channel] = 0.0;
    }
};

// The taps of one half-band design, each stored twice (one per lane).
struct PairTaps
{
    const double* taps = nullptr;
    int count = 0;
};

struct PairKernels
{
    // 2 x `frames` frames out of `frames` frames in.
    void (*halfBandUp) (FrameRing& history, PairTaps taps, const double* in, double* out, int frames) noexcept;

    // `frames` frames out of 2 x `frames` frames in; `odd` delays the odd
    // input frames by the filter's centre.
    void (*halfBandDown) (FrameRing& history, FrameRing& odd, PairTaps taps, const double* in, double* out, int frames) noexcept;

    // First-order allpass y = x1 + alpha (x - y1), in place.
    void (*allpass) (LanePair& x1, LanePair& y1, double alpha, double* frames, int count) noexcept;

    // The bells, high-pass, low-pass and tilt, in place.
    void (*filters) (FilterLanes& lanes, double* frames, int count) noexcept;

    // Whether every saturator has finished fading in and its drive has
    // settled, as these loops update it: time then changes nothing but the
    // signal.
    bool (*settled) (const FilterLanes& lanes) noexcept;
};

// The largest magnitude in the lanes' signal state (section histories,
// saturator envelopes).
inline double signalLevel (const FilterLanes& lanes) noexcept
{
    double level = 0.0;
    auto include = [&level] (const LanePair& p) {
        for (const double x : p.lane)
            level = x > level ? x : (-x > level ? -x : level);
    };
    auto includeSection = [&include] (const SectionLanes& s) {
        for (const auto* p : { &s.x1, &s.x2, &s.y1, &s.y2 })
            include (*p);
    };
    auto includeSaturator = [&include] (const SaturatorLanes& s) {
        include (s.envelope);
        include (s.previousMagnitude);
    };
    for (int b = 0; b < 3; ++b)
    {
        includeSection (lanes.bells[b]);
        includeSaturator (lanes.bellSaturators[b]);
    }
    for (const auto* s : { &lanes.highPass, &lanes.lowPass, &lanes.lowShelf, &lanes.highShelf })
        includeSection (*s);
    includeSaturator (lanes.lowPassSaturator);
    return level;
}

const PairKernels& pairKernels (SimdPath path) noexcept;

namespace detail
{
    const PairKernels& sse2Kernels() noexcept;
    const PairKernels& fmaKernels() noexcept;
    const PairKernels& avx512Kernels() noexcept;
} // namespace detail

} // namespace kestrum
