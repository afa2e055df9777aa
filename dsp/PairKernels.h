#pragma once

#include "ChainStages.h"
#include "SimdPath.h"
#include "SwitchFade.h"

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

// Everything the filters at the oversampled rate need for one pair of
// channels, copied in from the filters before a block and back after it.
struct FilterLanes
{
    SectionLanes sections[stages::count];     // by stage (ChainStages.h)
    SaturatorLanes saturators[stages::count]; // read only where the stage saturates
    SwitchFade switches[4];                   // low, mid and high band, tone section

    bool anyFading() const noexcept; // defined in baseline code, like SwitchFade's arithmetic
};

// A half-band filter's input, oldest first: the frames it still needs
// from earlier blocks (`length` of them), then room for a block. The loops
// read it in place, so nothing moves per sample; after a block the newest
// `length` frames move to the front (Oversampler::keepNewest).
struct FrameHistory
{
    double* data = nullptr; // 2 x (length + the largest block) doubles
    int length = 0;         // frames kept from block to block
};

// The taps of one half-band design, each stored twice (one per lane).
struct PairTaps
{
    const double* taps = nullptr;
    int count = 0;
};

struct PairKernels
{
    // 2 x `frames` frames out of the `frames` frames in the input's block.
    void (*halfBandUp) (const FrameHistory& input, PairTaps taps, double* out, int frames) noexcept;

    // `frames` frames out of 2 x `frames` frames in, split first into the
    // blocks of the even and the odd input frames.
    void (*halfBandDown) (const FrameHistory& even, const FrameHistory& odd, PairTaps taps, const double* in, double* out,
                          int frames) noexcept;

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
    for (int stage = 0; stage < stages::count; ++stage)
    {
        includeSection (lanes.sections[stage]);
        if (stageSaturates[stage])
            includeSaturator (lanes.saturators[stage]);
    }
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
