#pragma once

// The oversampled loops, written once for any two-lane instruction set and
// compiled once per set (PairKernelsSse2.cpp, PairKernelsFma.cpp,
// PairKernelsAvx512.cpp). Include only from those files: everything here has
// internal linkage, so code built for a wider set can never stand in for the
// baseline one. The section and the saturator curve are the ones the scalar
// filters run (Biquad.h, SaturatorCurve.h), on registers.
//
// Each variant below is kept because a benchmark row shows it pays, measured
// on one core of the development machine (an AMD EPYC with AVX2 and FMA):
//   - the half-band filters two outputs per step on two lanes (SSE2), against
//     one per step: the oversampler alone at 48 kHz, 512, stereo,
//     183 against 274 ns per frame (`oversampler` row, simd:0);
//   - four outputs per step in four lanes (FMA and AVX-512), against two per
//     step on two lanes: 129 against 196 ns per frame (simd:1);
//   - the filters with every stage in and settled, two stages per four-lane
//     register, against the two-lane skewed loop: the whole chain at 48 kHz,
//     512, stereo, 228 against 274 ns per frame (`processBlock` row, simd:1).
// Frames left over after the last full step run one output per step. The designs' tap counts
// (30 and 20 even taps) are fixed at compile time and are even, so the sums
// take taps in twos with no odd tail.

#include "Biquad.h"
#include "PairKernels.h"
#include "SaturatorCurve.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace kestrum
{
namespace
{
    // A section's lanes, in the order Biquad takes them.
    constexpr LanePair SectionLanes::*sectionFields[9] { &SectionLanes::b0, &SectionLanes::b1, &SectionLanes::b2,
                                                        &SectionLanes::a1, &SectionLanes::a2, &SectionLanes::x1,
                                                        &SectionLanes::x2, &SectionLanes::y1, &SectionLanes::y2 };

    // Two frames of a pair of channels in one four-lane register: the
    // helpers the four-lane half-band and filter loops share.
    template <class WideArch>
    struct TwoFrames
    {
        using Two = xsimd::batch<double, WideArch>;
        static_assert (Two::size == 4, "two frames of two channels per register");

        static Two load (const double* p) noexcept { return Two::load_unaligned (p); }

        // Swaps the two frames of a register.
        static Two swapped (const Two& x) noexcept
        {
            return xsimd::swizzle (x, xsimd::batch_constant<xsimd::batch<uint64_t, WideArch>, 2, 3, 0, 1> {});
        }

        // The first frame of a, then the second frame of b.
        static Two firstThenSecond (const Two& a, const Two& b) noexcept
        {
            return xsimd::select (xsimd::batch_bool_constant<xsimd::batch<double, WideArch>, true, true, false, false> {}, a, b);
        }
    };

    // The half-band filters two outputs at a time on a four-lane set. After
    // two frames are pushed, the history seen by the later output starts
    // one frame before the earlier one's, so one four-lane load at frame j
    // holds frame j of the later output's history next to frame j of the
    // earlier one's: each load, add and multiply-add serves both outputs.
    // The histories keep the two-lane loops' layout, so either may follow
    // the other.
    template <class Arch, class WideArch>
    struct WideHalfBand : TwoFrames<WideArch>
    {
        using Frame = xsimd::batch<double, Arch>;
        using typename TwoFrames<WideArch>::Two;
        using TwoFrames<WideArch>::load;
        using TwoFrames<WideArch>::swapped;
        using TwoFrames<WideArch>::firstThenSecond;

        // Pushes two frames, earlier then later, with one store per copy, so
        // the loads that follow read what one store wrote.
        static Two pushTwo (FrameRing& ring, int& position, const Two& earlierThenLater) noexcept
        {
            position = position >= 2 ? position - 2 : position - 2 + ring.length;
            const Two laterThenEarlier = swapped (earlierThenLater);
            laterThenEarlier.store_unaligned (ring.data + 2 * position); // frames p, p + 1 (at most the length)
            if (position + 1 < ring.length)
            {
                laterThenEarlier.store_unaligned (ring.data + 2 * (position + ring.length));
            }
            else // the earlier frame wraps to the start
            {
                Frame::load_unaligned (ring.data + 2 * ring.length).store_unaligned (ring.data);
                Frame::load_unaligned (ring.data + 2 * position).store_unaligned (ring.data + 2 * (position + ring.length));
            }
            return laterThenEarlier;
        }

        // Lanes: the later output's frame, then the earlier one's. The two
        // frames just pushed come in a register: a load that took half its
        // data from that store would wait for the store to reach the cache.
        // Four outputs at a time: the later pair's history starts two frames
        // before the earlier pair's, so every load serves both pairs, at taps
        // two apart (the compiler keeps the shared loads in registers).
        template <int Taps>
        static void symmetricSumFour (const double* h, const Two& pushedLater, const Two& pushedEarlier, const double* taps,
                                      Two& later, Two& earlier) noexcept
        {
            static_assert (Taps % 2 == 0, "the designs have even tap counts: the sums take taps in twos");
            constexpr int n = Taps;
            const int last = 2 * n - 1;
            // Frames q and q + 1 from the newest, and the same from the far
            // end (last - q). The later pair's tap m takes near (m) and
            // far (m); the earlier pair's takes near (m + 2) and far (m - 2).
            auto near = [=] (int q) { return load (h + 2 * q); };
            auto far = [=] (int q) { return load (h + 2 * (last - q)); };

            // Taps 0 and 1: the four frames just pushed come from registers
            // (a load of frames stored one by one waits for the stores).
            Two nearM = pushedLater;
            Two nearM1 = firstThenSecond (swapped (pushedLater), swapped (pushedEarlier));
            Two farBack2 = far (-2), farBack1 = far (-1);
            Two laterEven (0.0), laterOdd (0.0), earlierEven (0.0), earlierOdd (0.0);
            int m = 0;
#pragma GCC unroll 16
            for (; m + 1 < n; m += 2)
            {
                const Two near2 = m == 0 ? pushedEarlier : near (m + 2);
                const Two near3 = m == 0 ? firstThenSecond (swapped (pushedEarlier), swapped (near (4))) : near (m + 3);
                const Two far0 = far (m), far1 = far (m + 1);
                const Two tap0 (taps[2 * m]), tap1 (taps[2 * (m + 1)]);
                laterEven = xsimd::fma (nearM + far0, tap0, laterEven);
                laterOdd = xsimd::fma (nearM1 + far1, tap1, laterOdd);
                earlierEven = xsimd::fma (near2 + farBack2, tap0, earlierEven);
                earlierOdd = xsimd::fma (near3 + farBack1, tap1, earlierOdd);
                nearM = near2;
                nearM1 = near3;
                farBack2 = far0;
                farBack1 = far1;
            }
            later = laterEven + laterOdd;
            earlier = earlierEven + earlierOdd;
        }

        template <int Taps>
        static void halfBandUpFourAtOnce (FrameRing& history, PairTaps taps, const double* in, double* out, int quads) noexcept
        {
            int position = history.position;
            constexpr int middle = Taps - 1;
            const Two two (2.0), half (0.5);
            for (int q = 0; q < quads; ++q)
            {
                const Two pushedEarlier = pushTwo (history, position, load (in + 8 * q) * two);
                const Two pushedLater = pushTwo (history, position, load (in + 8 * q + 4) * two);
                const double* h = history.data + 2 * position;
                Two evenLater, evenEarlier;
                symmetricSumFour<Taps> (h, pushedLater, pushedEarlier, taps.taps, evenLater, evenEarlier);
                const Two oddLater = load (h + 2 * middle) * half;
                const Two oddEarlier = load (h + 2 * (middle + 2)) * half;
                double* o = out + 16 * q;
                firstThenSecond (swapped (evenEarlier), oddEarlier).store_unaligned (o);
                firstThenSecond (evenEarlier, swapped (oddEarlier)).store_unaligned (o + 4);
                firstThenSecond (swapped (evenLater), oddLater).store_unaligned (o + 8);
                firstThenSecond (evenLater, swapped (oddLater)).store_unaligned (o + 12);
            }
            history.position = position;
        }

        template <int Taps>
        static void halfBandDownFourAtOnce (FrameRing& history, FrameRing& odd, PairTaps taps, const double* in, double* out, int quads) noexcept
        {
            int position = history.position;
            int oddPosition = odd.position;
            constexpr int n = Taps - 1;
            const Two half (0.5);
            for (int q = 0; q < quads; ++q)
            {
                const double* frames = in + 16 * q; // even, odd, ... four times
                const Two f0 = load (frames), f1 = load (frames + 4), f2 = load (frames + 8), f3 = load (frames + 12);
                const Two pushedEarlier = pushTwo (history, position, firstThenSecond (f0, swapped (f1)));
                const Two pushedLater = pushTwo (history, position, firstThenSecond (f2, swapped (f3)));
                pushTwo (odd, oddPosition, firstThenSecond (swapped (f0), f1));
                pushTwo (odd, oddPosition, firstThenSecond (swapped (f2), f3));
                Two later, earlier;
                symmetricSumFour<Taps> (history.data + 2 * position, pushedLater, pushedEarlier, taps.taps, later, earlier);
                const double* o = odd.data + 2 * oddPosition;
                later = xsimd::fma (load (o + 2 * (n + 1)), half, later);
                earlier = xsimd::fma (load (o + 2 * (n + 3)), half, earlier);
                swapped (earlier).store_unaligned (out + 8 * q);
                swapped (later).store_unaligned (out + 8 * q + 4);
            }
            history.position = position;
            odd.position = oddPosition;
        }
    };

    template <class Arch, class Wide>
    struct WideLoopsFor
    {
        using type = WideHalfBand<Arch, Wide>;
    };

    template <class Arch>
    struct WideLoopsFor<Arch, void>
    {
        using type = void;
    };

    template <class TwoLaneLoops, class WideArch>
    struct PackedFilters;

    // Arch: the two-lane set every loop uses. Wide, if not void: a
    // four-lane set the half-band filters use for two and four outputs at
    // once, and the filters for two stages at once.
    template <class Arch, class Wide = void>
    struct Loops
    {
        using Frame = xsimd::batch<double, Arch>;
        static_assert (Frame::size == 2, "one frame of two channels per register");
        using WideLoops = typename WideLoopsFor<Arch, Wide>::type;

        static Frame load (const double* p) noexcept { return Frame::load_unaligned (p); }
        static void store (double* p, const Frame& x) noexcept { x.store_unaligned (p); }
        static Frame load (const LanePair& p) noexcept { return Frame::load_aligned (p.lane); }
        static void store (LanePair& p, const Frame& x) noexcept { x.store_aligned (p.lane); }

        // Writes the newest frame into both copies of the history and
        // returns where the newest `length` frames start (newest first).
        [[gnu::always_inline]] static const double* push (FrameRing& ring, int& position, const Frame& x) noexcept
        {
            position = position == 0 ? ring.length - 1 : position - 1;
            store (ring.data + 2 * position, x);
            store (ring.data + 2 * (position + ring.length), x);
            return ring.data + 2 * position;
        }

        // The even taps of a half-band filter over a history h of 2 (n + 1)
        // frames, newest first: sum over m of (h[m] + h[2n + 1 - m]) h_2m.
        // The filter is symmetric, so each tap meets the sum of its two
        // frames, and half the multiplications go. Two accumulators let
        // consecutive products overlap instead of waiting on one sum.
        template <int Taps>
        static Frame symmetricSum (const double* h, const double* taps) noexcept
        {
            static_assert (Taps % 2 == 0, "the designs have even tap counts: the sums take taps in twos");
            constexpr int n = Taps;
            const int last = 2 * n - 1;
            Frame even (0.0), odd (0.0);
            int m = 0;
            for (; m + 1 < n; m += 2)
            {
                even = xsimd::fma (load (h + 2 * m) + load (h + 2 * (last - m)), load (taps + 2 * m), even);
                odd = xsimd::fma (load (h + 2 * (m + 1)) + load (h + 2 * (last - m - 1)), load (taps + 2 * (m + 1)), odd);
            }
            return even + odd;
        }

        // Up-sampling by two, polyphase: of the zero-stuffed input, the even
        // outputs see only the even taps and the odd outputs only the middle
        // one (0.5), so each input frame costs n + 1 taps, not 4n + 3. The
        // input is doubled on entry to keep the level across the stuffing.
        template <int Taps>
        static void halfBandUpFixed (FrameRing& history, PairTaps taps, const double* in, double* out, int frames) noexcept
        {
            int position = history.position;
            const Frame two (2.0), half (0.5);
            constexpr int middle = Taps - 1;
            for (int i = 0; i < frames; ++i)
            {
                const double* h = push (history, position, load (in + 2 * i) * two);
                store (out + 4 * i, symmetricSum<Taps> (h, taps.taps));
                store (out + 4 * i + 2, load (h + 2 * middle) * half);
            }
            history.position = position;
        }

        // Down-sampling by two, polyphase: each output needs the even taps
        // over the even input frames, plus the middle tap (0.5) over the odd
        // input frame of n + 1 outputs ago (the odd history holds at least
        // n + 2 frames, newest first). Only kept outputs are computed.
        template <int Taps>
        static void halfBandDownFixed (FrameRing& history, FrameRing& odd, PairTaps taps, const double* in, double* out, int frames) noexcept
        {
            int position = history.position;
            int oddPosition = odd.position;
            const Frame half (0.5);
            constexpr int n = Taps - 1;
            for (int i = 0; i < frames; ++i)
            {
                const double* h = push (history, position, load (in + 4 * i));
                const double* o = push (odd, oddPosition, load (in + 4 * i + 2));
                const Frame y = symmetricSum<Taps> (h, taps.taps);
                store (out + 2 * i, xsimd::fma (load (o + 2 * (n + 1)), half, y));
            }
            history.position = position;
            odd.position = oddPosition;
        }

        // Two outputs at a time on two lanes: after two pushes, the earlier
        // output's history is the later one's moved on by a frame, so the
        // later output's tap m and the earlier one's tap m - 1 read the same
        // near frame, and their far frames are shared the other way round:
        // one load serves two multiply-adds.
        template <int Taps>
        static void pairSums (const double* h, const double* taps, Frame& later, Frame& earlier) noexcept
        {
            static_assert (Taps % 2 == 0, "the designs have even tap counts: the sums take taps in twos");
            constexpr int n = Taps;
            const int last = 2 * n - 1;
            auto near = [=] (int q) { return load (h + 2 * q); };
            auto far = [=] (int q) { return load (h + 2 * (last - q)); };
            // later tap m: near (m) + far (m); earlier tap m: near (m + 1) + far (m - 1)
            Frame nearM = near (0), farBack = far (-1);
            Frame laterEven (0.0), laterOdd (0.0), earlierEven (0.0), earlierOdd (0.0);
            int m = 0;
            for (; m + 1 < n; m += 2)
            {
                const Frame near1 = near (m + 1), near2 = near (m + 2);
                const Frame far0 = far (m), far1 = far (m + 1);
                const Frame tap0 = load (taps + 2 * m), tap1 = load (taps + 2 * (m + 1));
                laterEven = xsimd::fma (nearM + far0, tap0, laterEven);
                earlierEven = xsimd::fma (near1 + farBack, tap0, earlierEven);
                laterOdd = xsimd::fma (near1 + far1, tap1, laterOdd);
                earlierOdd = xsimd::fma (near2 + far0, tap1, earlierOdd);
                nearM = near2;
                farBack = far1;
            }
            later = laterEven + laterOdd;
            earlier = earlierEven + earlierOdd;
        }

        template <int Taps>
        static void halfBandUpPairs (FrameRing& history, PairTaps taps, const double* in, double* out, int pairs) noexcept
        {
            int position = history.position;
            const Frame two (2.0), half (0.5);
            constexpr int middle = Taps - 1;
            for (int p = 0; p < pairs; ++p)
            {
                push (history, position, load (in + 4 * p) * two);
                const double* h = push (history, position, load (in + 4 * p + 2) * two);
                Frame later, earlier;
                pairSums<Taps> (h, taps.taps, later, earlier);
                double* o = out + 8 * p;
                store (o, earlier);
                store (o + 2, load (h + 2 * (middle + 1)) * half);
                store (o + 4, later);
                store (o + 6, load (h + 2 * middle) * half);
            }
            history.position = position;
        }

        template <int Taps>
        static void halfBandDownPairs (FrameRing& history, FrameRing& odd, PairTaps taps, const double* in, double* out, int pairs) noexcept
        {
            int position = history.position;
            int oddPosition = odd.position;
            const Frame half (0.5);
            constexpr int n = Taps - 1;
            for (int p = 0; p < pairs; ++p)
            {
                const double* frames = in + 8 * p; // even, odd, even, odd
                push (history, position, load (frames));
                const double* h = push (history, position, load (frames + 4));
                push (odd, oddPosition, load (frames + 2));
                const double* o = push (odd, oddPosition, load (frames + 6));
                Frame later, earlier;
                pairSums<Taps> (h, taps.taps, later, earlier);
                store (out + 4 * p, xsimd::fma (load (o + 2 * (n + 2)), half, earlier));
                store (out + 4 * p + 2, xsimd::fma (load (o + 2 * (n + 1)), half, later));
            }
            history.position = position;
            odd.position = oddPosition;
        }

        template <int Taps>
        static void halfBandUpAny (FrameRing& history, PairTaps taps, const double* in, double* out, int frames) noexcept
        {
            if constexpr (! std::is_void_v<Wide>)
            {
                const int quads = frames / 4;
                WideLoops::template halfBandUpFourAtOnce<Taps> (history, taps, in, out, quads);
                in += 8 * quads;
                out += 16 * quads;
                frames -= 4 * quads;
            }
            else
            {
                const int pairs = frames / 2;
                halfBandUpPairs<Taps> (history, taps, in, out, pairs);
                in += 4 * pairs;
                out += 8 * pairs;
                frames -= 2 * pairs;
            }
            halfBandUpFixed<Taps> (history, taps, in, out, frames);
        }

        template <int Taps>
        static void halfBandDownAny (FrameRing& history, FrameRing& odd, PairTaps taps, const double* in, double* out, int frames) noexcept
        {
            if constexpr (! std::is_void_v<Wide>)
            {
                const int quads = frames / 4;
                WideLoops::template halfBandDownFourAtOnce<Taps> (history, odd, taps, in, out, quads);
                in += 16 * quads;
                out += 8 * quads;
                frames -= 4 * quads;
            }
            else
            {
                const int pairs = frames / 2;
                halfBandDownPairs<Taps> (history, odd, taps, in, out, pairs);
                in += 8 * pairs;
                out += 4 * pairs;
                frames -= 2 * pairs;
            }
            halfBandDownFixed<Taps> (history, odd, taps, in, out, frames);
        }

        // The designs have 30 even taps (every stage but the last
        // down-sampler) or 20 (that one): a fixed count lets the compiler
        // unroll the sums, and nothing else is ever run (see the
        // oversampler's tests).
        static void halfBandUp (FrameRing& history, PairTaps taps, const double* in, double* out, int frames) noexcept
        {
            if (taps.count == 30)
                halfBandUpAny<30> (history, taps, in, out, frames);
            else
                halfBandUpAny<20> (history, taps, in, out, frames);
        }

        static void halfBandDown (FrameRing& history, FrameRing& odd, PairTaps taps, const double* in, double* out, int frames) noexcept
        {
            if (taps.count == 30)
                halfBandDownAny<30> (history, odd, taps, in, out, frames);
            else
                halfBandDownAny<20> (history, odd, taps, in, out, frames);
        }

        static void allpass (LanePair& x1Lanes, LanePair& y1Lanes, double alpha, double* frames, int count) noexcept
        {
            const Frame a (alpha);
            Frame x1 = load (x1Lanes), y1 = load (y1Lanes);
            for (int i = 0; i < count; ++i)
            {
                const Frame x = load (frames + 2 * i);
                y1 = xsimd::fma (a, x - y1, x1);
                x1 = x;
                store (frames + 2 * i, y1);
            }
            store (x1Lanes, x1);
            store (y1Lanes, y1);
        }

        struct Section : Biquad<Frame>
        {
            explicit Section (const SectionLanes& s) noexcept : Biquad<Frame> (loaded (s)) {}

            static std::array<Frame, 9> loaded (const SectionLanes& s) noexcept
            {
                std::array<Frame, 9> r;
                for (size_t k = 0; k < r.size(); ++k)
                    r[k] = load (s.*sectionFields[k]);
                return r;
            }

            void storeHistory (SectionLanes& s) const noexcept
            {
                store (s.x1, this->x1);
                store (s.x2, this->x2);
                store (s.y1, this->y1);
                store (s.y2, this->y2);
            }
        };

        // The saturator: its curve, the drive settling towards its target
        // and the fade-in after a restart.
        struct Saturator
        {
            Frame drive, driveStep, driveSmoothing;
            SaturatorCurve<Frame> curve;
            SaturatorLanes& lanes;
            bool ramping;

            explicit Saturator (SaturatorLanes& s) noexcept
                : drive (load (s.drive)),
                  driveStep ((Frame (1.0) - load (s.driveSmoothing)) * load (s.driveTarget)),
                  driveSmoothing (load (s.driveSmoothing)),
                  curve (load (s.transientAmount), load (s.outputScale), load (s.kneeA), load (s.kneeB), load (s.envelope),
                         load (s.previousMagnitude)),
                  lanes (s),
                  ramping (s.rampActive[0] || s.rampActive[1])
            {
            }

            void storeState() const noexcept
            {
                store (lanes.drive, drive);
                store (lanes.envelope, curve.envelope);
                store (lanes.previousMagnitude, curve.previousMagnitude);
            }

            // The fade-in after a restart, lane by lane; 1.0 where it is over.
            Frame rampGain() noexcept
            {
                alignas (16) double gain[2];
                for (int l = 0; l < 2; ++l)
                {
                    gain[l] = 1.0;
                    if (lanes.rampActive[l])
                    {
                        gain[l] = static_cast<double> (lanes.rampPosition[l]) / static_cast<double> (lanes.rampLength[l]);
                        if (++lanes.rampPosition[l] >= lanes.rampLength[l])
                            lanes.rampActive[l] = false;
                    }
                }
                ramping = lanes.rampActive[0] || lanes.rampActive[1];
                return Frame::load_aligned (gain);
            }

            // Without a fade-in the drive has settled (see drivesAreSettled):
            // its update would leave it as it is, so it is skipped.
            template <bool mayRamp>
            Frame process (const Frame& x) noexcept
            {
                if constexpr (mayRamp)
                    drive = xsimd::fma (driveSmoothing, drive, driveStep);
                Frame u = curve.shape (x) * drive;
                if constexpr (mayRamp)
                    if (ramping)
                        u *= rampGain();
                return u;
            }
        };

        // Every stage of a pair's filters, read from the lanes for one loop
        // and written back after it.
        struct Stages
        {
            struct All
            {
                Section bell0, bell1, bell2;
                Saturator saturator0, saturator1, saturator2;
                Section highPass, lowPass, lowShelf, highShelf;
                Saturator lowPassSaturator;
            } all;

            explicit Stages (FilterLanes& lanes) noexcept
                : all { Section (lanes.bells[0]), Section (lanes.bells[1]), Section (lanes.bells[2]),
                        Saturator (lanes.bellSaturators[0]), Saturator (lanes.bellSaturators[1]), Saturator (lanes.bellSaturators[2]),
                        Section (lanes.highPass), Section (lanes.lowPass), Section (lanes.lowShelf), Section (lanes.highShelf),
                        Saturator (lanes.lowPassSaturator) }
            {
            }

            void store (FilterLanes& lanes) const noexcept
            {
                for (int b = 0; b < 3; ++b)
                {
                    const Section* bells[] { &all.bell0, &all.bell1, &all.bell2 };
                    const Saturator* saturators[] { &all.saturator0, &all.saturator1, &all.saturator2 };
                    bells[b]->storeHistory (lanes.bells[b]);
                    saturators[b]->storeState();
                }
                all.highPass.storeHistory (lanes.highPass);
                all.lowPass.storeHistory (lanes.lowPass);
                all.lowShelf.storeHistory (lanes.lowShelf);
                all.highShelf.storeHistory (lanes.highShelf);
                all.lowPassSaturator.storeState();
            }
        };

        // One pass over the block with every stage's state in registers (or
        // at worst on the stack), skewed: the chain is cut into five
        // groups, and in one step each group takes the sample the group
        // before it finished in the previous step. The five are then
        // independent within a step and the processor overlaps them, where
        // a sample taken through all eleven stages at once would wait on
        // each in turn. Every sample still passes every stage in order.
        // A stage switched out still runs (its state stays warm) and its
        // input passes on; while a switch fades, its input and output are
        // mixed by the switch's share, sample by sample. The tone section is
        // two groups, so its input travels with it to be mixed after the
        // second. Which stages are in, and whether a saturator is still
        // fading in, are fixed for the block, so each combination is its own
        // loop.
        template <bool mayRamp, bool fading, bool bell0On, bool bell1On, bool bell2On, bool toneOn>
        static void filtersFixed (FilterLanes& lanes, double* frames, int count) noexcept
        {
            Stages stages (lanes);
            auto& st = stages.all;

            // Each switch advanced by the samples its stage takes.
            SwitchFade shares[4] { lanes.switches[0], lanes.switches[1], lanes.switches[2], lanes.switches[3] };
            auto mix = [&] (int group, bool on, const Frame& in, const Frame& out) {
                if constexpr (fading)
                {
                    const double share = shares[group].next();
                    if (share == 1.0)
                        return out;
                    if (share == 0.0)
                        return in;
                    return xsimd::fma (Frame (share), out - in, in);
                }
                else
                    return on ? out : in;
            };

            // `track`: whether the sections keep their direct-form history.
            using Untracked = std::false_type;
            using Tracked = std::true_type;
            auto group0 = [&] (const Frame& x, auto track) {
                return mix (0, bell0On, x, st.bell0.template process<decltype (track)::value> (st.saturator0.template process<mayRamp> (x)));
            };
            auto group1 = [&] (const Frame& x, auto track) {
                return mix (1, bell1On, x, st.bell1.template process<decltype (track)::value> (st.saturator1.template process<mayRamp> (x)));
            };
            auto group2 = [&] (const Frame& x, auto track) {
                return mix (2, bell2On, x, st.bell2.template process<decltype (track)::value> (st.saturator2.template process<mayRamp> (x)));
            };
            auto group3 = [&] (const Frame& x, auto track) {
                constexpr bool t = decltype (track)::value;
                return st.lowPass.template process<t> (st.lowPassSaturator.template process<mayRamp> (st.highPass.template process<t> (x)));
            };
            auto group4 = [&] (const Frame& x, const Frame& toneInput, auto track) {
                constexpr bool t = decltype (track)::value;
                return mix (3, toneOn, toneInput, st.highShelf.template process<t> (st.lowShelf.template process<t> (x)));
            };

            // What each group left for the next one a step ago, and the tone
            // section's input that goes with c3.
            Frame c0 (0.0), c1 (0.0), c2 (0.0), c3 (0.0), toneInput (0.0);
            auto partialStep = [&] (int i) {
                auto has = [&] (int group) { return i - group >= 0 && i - group < count; };
                if (has (4))
                    store (frames + 2 * (i - 4), group4 (c3, toneInput, Tracked {}));
                if (has (3))
                {
                    c3 = group3 (c2, Tracked {});
                    toneInput = c2;
                }
                if (has (2))
                    c2 = group2 (c1, Tracked {});
                if (has (1))
                    c1 = group1 (c0, Tracked {});
                if (has (0))
                    c0 = group0 (load (frames + 2 * i), Tracked {});
            };

            // The partial steps, and the two full steps before the last
            // ones, track: together they see each section's last two samples.
            int i = 0;
            for (; i < std::min (4, count); ++i)
                partialStep (i);
            for (; i < count - 2; ++i)
            {
                const Frame out = group4 (c3, toneInput, Untracked {});
                c3 = group3 (c2, Untracked {});
                toneInput = c2;
                c2 = group2 (c1, Untracked {});
                c1 = group1 (c0, Untracked {});
                c0 = group0 (load (frames + 2 * i), Untracked {});
                store (frames + 2 * (i - 4), out);
            }
            for (; i < count + 4; ++i)
                partialStep (i);

            stages.store (lanes);
            for (int s = 0; s < 4; ++s)
                lanes.switches[s] = shares[s];
        }

        using FilterLoop = void (*) (FilterLanes&, double*, int) noexcept;

        template <bool mayRamp, int mask>
        static constexpr FilterLoop filterLoop() noexcept
        {
            return filtersFixed<mayRamp, false, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0>;
        }

        template <bool mayRamp, int... masks>
        static constexpr std::array<FilterLoop, sizeof...(masks)> filterLoops (std::integer_sequence<int, masks...>) noexcept
        {
            return { filterLoop<mayRamp, masks>()... };
        }

        static bool anyRamping (const FilterLanes& lanes) noexcept
        {
            auto ramping = [] (const SaturatorLanes& s) { return s.rampActive[0] || s.rampActive[1]; };
            return ramping (lanes.bellSaturators[0]) || ramping (lanes.bellSaturators[1]) || ramping (lanes.bellSaturators[2])
                || ramping (lanes.lowPassSaturator);
        }

        // A drive that its update leaves as it is: from then on it is a
        // constant (the update is a monotonic map on the doubles, so it
        // reaches such a value a few hundred samples after a restart).
        static bool drivesAreSettled (const FilterLanes& lanes) noexcept
        {
            auto settled = [] (const SaturatorLanes& s) {
                const Frame drive = load (s.drive);
                const Frame step = (Frame (1.0) - load (s.driveSmoothing)) * load (s.driveTarget);
                return xsimd::all (xsimd::fma (load (s.driveSmoothing), drive, step) == drive);
            };
            return settled (lanes.bellSaturators[0]) && settled (lanes.bellSaturators[1]) && settled (lanes.bellSaturators[2])
                && settled (lanes.lowPassSaturator);
        }

        static bool settled (const FilterLanes& lanes) noexcept { return ! anyRamping (lanes) && drivesAreSettled (lanes); }

        static void filters (FilterLanes& lanes, double* frames, int count) noexcept
        {
            const bool isSettled = settled (lanes);
            if (lanes.anyFading())
                return isSettled ? filtersFixed<false, true, true, true, true, true> (lanes, frames, count)
                                 : filtersFixed<true, true, true, true, true, true> (lanes, frames, count);

            const auto& on = lanes.switches;
            const bool allOn = on[0].on && on[1].on && on[2].on && on[3].on;
            if constexpr (! std::is_void_v<Wide>)
                if (allOn && isSettled)
                    return PackedFilters<Loops, Wide>::run (lanes, frames, count);

            static constexpr auto settled = filterLoops<false> (std::make_integer_sequence<int, 16> {});
            static constexpr auto ramping = filterLoops<true> (std::make_integer_sequence<int, 16> {});
            const int mask = (on[0].on ? 1 : 0) | (on[1].on ? 2 : 0) | (on[2].on ? 4 : 0) | (on[3].on ? 8 : 0);
            (isSettled ? settled : ramping)[static_cast<size_t> (mask)] (lanes, frames, count);
        }

        static const PairKernels& table() noexcept
        {
            static constexpr PairKernels kernels { halfBandUp, halfBandDown, allpass, filters, settled };
            return kernels;
        }
    };
    // The filters with every stage working, two stages per four-lane
    // register. The chain is cut into seven units (three saturated bells,
    // high-pass, saturated low-pass, low shelf, high shelf) and skewed: in
    // step i unit k takes sample i - 2k, so the seven are independent within
    // a step and any two of a kind share a register:
    //     [bell 0 | bell 1]  [bell 2 | low-pass]  (saturator, section)
    //     [high-pass | low shelf]  (section)      [high shelf | unused].
    // The first and last twelve steps, where some units have no sample, run
    // unit by unit on two lanes.
    template <class TwoLaneLoops, class WideArch>
    struct PackedFilters
    {
        using Frame = typename TwoLaneLoops::Frame;
        using Two = xsimd::batch<double, WideArch>;
        using Section = typename TwoLaneLoops::Section;
        using Saturator = typename TwoLaneLoops::Saturator;
        static constexpr int units = 7;

        static Two pack (const LanePair& a, const LanePair& b) noexcept
        {
            alignas (32) double lanes[4] { a.lane[0], a.lane[1], b.lane[0], b.lane[1] };
            return Two::load_aligned (lanes);
        }

        static void unpack (const Two& x, LanePair& a, LanePair& b) noexcept
        {
            alignas (32) double lanes[4];
            x.store_aligned (lanes);
            a.lane[0] = lanes[0];
            a.lane[1] = lanes[1];
            b.lane[0] = lanes[2];
            b.lane[1] = lanes[3];
        }

        static Two pack (const Frame& a, const Frame& b) noexcept // outside the loop only
        {
            alignas (32) double lanes[4];
            a.store_aligned (lanes);
            b.store_aligned (lanes + 2);
            return Two::load_aligned (lanes);
        }

        static void unpack (const Two& x, Frame& a, Frame& b) noexcept
        {
            alignas (32) double lanes[4];
            x.store_aligned (lanes);
            a = Frame::load_aligned (lanes);
            b = Frame::load_aligned (lanes + 2);
        }

        using Helpers = TwoFrames<WideArch>;
        static Two swapped (const Two& x) noexcept { return Helpers::swapped (x); }
        static Two firstThenSecond (const Two& a, const Two& b) noexcept { return Helpers::firstThenSecond (a, b); }

        struct Section4 : Biquad<Two>
        {
            SectionLanes &first, &second;

            Section4 (SectionLanes& a, SectionLanes& b) noexcept
                : Biquad<Two> (packed (a, b)), first (a), second (b)
            {
            }

            static std::array<Two, 9> packed (const SectionLanes& a, const SectionLanes& b) noexcept
            {
                std::array<Two, 9> r;
                for (size_t k = 0; k < r.size(); ++k)
                    r[k] = pack (a.*sectionFields[k], b.*sectionFields[k]);
                return r;
            }

            void storeHistory() const noexcept
            {
                unpack (this->x1, first.x1, second.x1);
                unpack (this->x2, first.x2, second.x2);
                unpack (this->y1, first.y1, second.y1);
                unpack (this->y2, first.y2, second.y2);
            }
        };

        // The settled saturator: the drive has reached the value its
        // update keeps (see drivesAreSettled), so it is a constant of the
        // block and goes into the two gains.
        struct Saturator4 : SaturatorCurve<Two>
        {
            SaturatorLanes &first, &second;

            Saturator4 (SaturatorLanes& a, SaturatorLanes& b) noexcept
                : SaturatorCurve<Two> (pack (a.transientAmount, b.transientAmount),
                                       pack (a.outputScale, b.outputScale) * pack (a.drive, b.drive),
                                       pack (a.kneeA, b.kneeA), pack (a.kneeB, b.kneeB), pack (a.envelope, b.envelope),
                                       pack (a.previousMagnitude, b.previousMagnitude)),
                  first (a),
                  second (b)
            {
            }

            void storeState() const noexcept
            {
                unpack (this->envelope, first.envelope, second.envelope);
                unpack (this->previousMagnitude, first.previousMagnitude, second.previousMagnitude);
            }

            Two process (const Two& x) noexcept { return this->shape (x); }
        };

        // Unit k takes sample i - 2k in step i: what a unit hands on is used
        // two steps later, so even the units sharing a register never wait on
        // each other within a step or the next.
        static constexpr int skew = 2;
        static constexpr int depth = skew * (units - 1); // steps before the last unit has a sample

        // The outputs in flight: unit k's, by the parity of the step that
        // made them.
        using Carried = Frame[units - 1][skew];

        // Steps where some units have no sample run unit by unit on two
        // lanes: unit k runs only if sample i - 2k lies in the block.
        static void partialSteps (FilterLanes& lanes, double* frames, int count, int from, int to, Carried& carried) noexcept
        {
            typename TwoLaneLoops::Stages stages (lanes);
            auto& st = stages.all;

            for (int i = from; i < to; ++i)
            {
                const int slot = i % skew;
                auto has = [&] (int unit) { return i - skew * unit >= 0 && i - skew * unit < count; };
                auto& c = carried;
                if (has (6))
                    TwoLaneLoops::store (frames + 2 * (i - depth), st.highShelf.process (c[5][slot]));
                if (has (5))
                    c[5][slot] = st.lowShelf.process (c[4][slot]);
                if (has (4))
                    c[4][slot] = st.lowPass.process (st.lowPassSaturator.template process<false> (c[3][slot]));
                if (has (3))
                    c[3][slot] = st.highPass.process (c[2][slot]);
                if (has (2))
                    c[2][slot] = st.bell2.process (st.saturator2.template process<false> (c[1][slot]));
                if (has (1))
                    c[1][slot] = st.bell1.process (st.saturator1.template process<false> (c[0][slot]));
                if (has (0))
                    c[0][slot] = st.bell0.process (st.saturator0.template process<false> (TwoLaneLoops::load (frames + 2 * i)));
            }

            stages.store (lanes);
        }

        struct Packed
        {
            Saturator4 saturators01, saturators2L;
            Section4 bells01, bell2LowPass, highPassLowShelf, highShelf;

            // One step: each register reads the outputs of two steps ago
            // (held in the same variables) and leaves its own.
            template <bool track>
            [[gnu::always_inline]] void step (double* frames, int i, Two& out01, Two& out2L, Two& outHL) noexcept
            {
                // Two frames from i: the second (a later input, or the
                // buffer's spare frame) is not used.
                const Two in01 = firstThenSecond (Two::load_unaligned (frames + 2 * i), swapped (out01));
                const Two in2L = firstThenSecond (swapped (out01), swapped (outHL));
                const Two inHL = out2L;
                // Writes frame i - depth and, for now, the one after it (read
                // long ago, written for good in the next step).
                highShelf.template process<track> (swapped (outHL)).store_unaligned (frames + 2 * (i - depth));
                out01 = bells01.template process<track> (saturators01.process (in01));
                out2L = bell2LowPass.template process<track> (saturators2L.process (in2L));
                outHL = highPassLowShelf.template process<track> (inHL);
            }
        };

        static void run (FilterLanes& lanes, double* frames, int count) noexcept
        {
            Carried carried {};
            const int steadyFrom = std::min (depth, count);
            partialSteps (lanes, frames, count, 0, steadyFrom, carried);

            if (steadyFrom < count)
            {
                // The high shelf runs in both halves; the second half's
                // result is thrown away.
                SectionLanes spare = lanes.highShelf;
                Packed packed { Saturator4 (lanes.bellSaturators[0], lanes.bellSaturators[1]),
                                Saturator4 (lanes.bellSaturators[2], lanes.lowPassSaturator),
                                Section4 (lanes.bells[0], lanes.bells[1]),
                                Section4 (lanes.bells[2], lanes.lowPass),
                                Section4 (lanes.highPass, lanes.lowShelf),
                                Section4 (lanes.highShelf, spare) };

                // Nothing crosses between a register's halves through memory
                // in the loop: a load of two frames just stored one by one
                // would wait for both stores.
                Two out01[skew], out2L[skew], outHL[skew];
                for (int slot = 0; slot < skew; ++slot)
                {
                    out01[slot] = pack (carried[0][slot], carried[1][slot]);
                    out2L[slot] = pack (carried[2][slot], carried[4][slot]);
                    outHL[slot] = pack (carried[3][slot], carried[5][slot]);
                }
                static_assert (skew == 2 && depth % 2 == 0, "the loop below alternates two slots");
                // The last two steps record the sections' history.
                int i = steadyFrom;
                for (; i + 3 < count; i += 2)
                {
                    packed.template step<false> (frames, i, out01[0], out2L[0], outHL[0]);
                    packed.template step<false> (frames, i + 1, out01[1], out2L[1], outHL[1]);
                }
                for (; i < count; ++i)
                {
                    if ((i - steadyFrom) % skew == 0)
                        packed.template step<true> (frames, i, out01[0], out2L[0], outHL[0]);
                    else
                        packed.template step<true> (frames, i, out01[1], out2L[1], outHL[1]);
                }

                for (int slot = 0; slot < skew; ++slot)
                {
                    unpack (out01[slot], carried[0][slot], carried[1][slot]);
                    unpack (out2L[slot], carried[2][slot], carried[4][slot]);
                    unpack (outHL[slot], carried[3][slot], carried[5][slot]);
                }
                packed.saturators01.storeState();
                packed.saturators2L.storeState();
                packed.bells01.storeHistory();
                packed.bell2LowPass.storeHistory();
                packed.highPassLowShelf.storeHistory();
                packed.highShelf.storeHistory();
            }

            partialSteps (lanes, frames, count, std::max (steadyFrom, count), count + depth, carried);
        }
    };
} // namespace
} // namespace kestrum
