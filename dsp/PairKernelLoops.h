#pragma once

// The oversampled loops, written once for any two-lane instruction set and
// compiled once per set (PairKernelsSse2.cpp, PairKernelsFma.cpp,
// PairKernelsAvx512.cpp). Include only from those files: everything here has
// internal linkage, so code built for a wider set can never stand in for the
// baseline one. The section and the saturator curve are the ones the scalar
// filters run (Biquad.h, SaturatorCurve.h), on registers.
//
// Each variant below is kept because a benchmark row shows it pays, measured
// on one core of the development machine (an AMD EPYC with AVX2 and FMA),
// in ns per frame, SSE2 (simd:0) and FMA (simd:1); each pair of figures
// comes from one run:
//   - the half-band filters read their input where it lies, the history
//     kept in front of the block: no frame is stored per sample to be read
//     back at once;
//   - two registers of outputs per step, sharing their loads, against one:
//     the oversampler alone at 48 kHz, 512, stereo (`oversampler` row),
//     153 against 262 (SSE2), 78 against 131 (FMA);
//   - two frames to a four-lane register on FMA and AVX-512, against one to
//     a two-lane register: 80 against 134 (`oversampler`);
//   - the sum over the taps as a loop, not unrolled: 153 against 332 (SSE2,
//     whose 16 registers cannot hold an unrolled sum's shared frames), 78
//     against 88 (FMA) (`oversampler`);
//   - the filters with every stage in and settled, two stages per four-lane
//     register, against the two-lane skewed loop: the whole chain at 48 kHz,
//     512, stereo, 179 against 236 (`processBlock` row, FMA);
//   - the two-lane skewed loops flattened, their sections and saturators
//     inlined so that their state stays in registers: 365 against 432
//     (`processBlock`, SSE2, every stage in);
//   - the packed filters' frame swap as one permute and their merge as one
//     blend, not the library's swizzle and select (which take six
//     instructions on AVX without AVX2): the bundle at 48 kHz, stereo,
//     against the floor (`bundleVersusFloor`, FMA), 1.74 against 1.89 at
//     512 and 1.93 against 2.08 at 64;
//   - the saturator on four times its envelope (SaturatorCurve.h), one
//     multiplication fewer per sample and the same values: 147 against 150
//     (`processBlock`, FMA; SSE2 unchanged).
// Frames left over after the last full step run one to a two-lane register.
// The designs' tap counts (30 and 20 even taps) are fixed at compile time and
// are even, so the sums take taps in twos with no odd tail.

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

    // Frames of a pair of channels, one (two lanes) or two (four lanes) to
    // a register, in the order they are stored.
    template <class V>
    struct FrameRegister
    {
        static constexpr int perRegister = static_cast<int> (V::size) / 2;
        static_assert (perRegister == 1 || perRegister == 2, "one or two frames of two channels per register");

        static V load (const double* p) noexcept { return V::load_unaligned (p); }

        // Tap m of a design stored once per lane, in every lane.
        static V tap (const double* taps, int m) noexcept
        {
            if constexpr (perRegister == 1)
                return V::load_unaligned (taps + 2 * m);
            else
                return V (taps[2 * m]);
        }

        // a's frames and b's in turn: a0 b0 a1 b1.
        static void storeInTurn (double* out, const V& a, const V& b) noexcept
        {
            if constexpr (perRegister == 1)
            {
                a.store_unaligned (out);
                b.store_unaligned (out + 2);
            }
            else
            {
                static_assert (sizeof (V) == 32, "the halves of a 256-bit register");
                V (_mm256_permute2f128_pd (a, b, 0x20)).store_unaligned (out);
                V (_mm256_permute2f128_pd (a, b, 0x31)).store_unaligned (out + 4);
            }
        }

        // The reverse: 2 x perRegister frames taken in turn into even and odd.
        static void splitInTurn (const double* in, V& even, V& odd) noexcept
        {
            if constexpr (perRegister == 1)
            {
                even = load (in);
                odd = load (in + 2);
            }
            else
            {
                static_assert (sizeof (V) == 32, "the halves of a 256-bit register");
                const V first = load (in), second = load (in + 4);
                even = _mm256_permute2f128_pd (first, second, 0x20);
                odd = _mm256_permute2f128_pd (first, second, 0x31);
            }
        }
    };

    // One step of a half-band filter: the even taps' sums for the outputs
    // in one register or two (`Registers`), from frame p on, over a buffer
    // that holds the 2 Taps - 1 frames before p, oldest first. Output t's
    // sum is
    //     sum over m < Taps of (x[t - m] + x[t - (2 Taps - 1) + m]) h_2m:
    // the filter is symmetric, so each tap meets the sum of its two frames
    // and half the multiplications go. The even and odd taps gather in two
    // sums, so consecutive products overlap instead of waiting on one sum.
    template <class V, int Taps, int Registers>
    struct HalfBandStep
    {
        static_assert (Taps % 2 == 0, "the designs have even tap counts: the sums take taps in twos");
        static_assert (Registers == 1 || Registers == 2);
        using Frames = FrameRegister<V>;
        static constexpr int perRegister = Frames::perRegister;
        static constexpr int outputs = Registers * perRegister;
        static constexpr int span = 2 * Taps - 1; // frames back to the oldest a sum reads

        [[gnu::always_inline]] static void evenSums (const double* p, const double* taps, V (&sums)[Registers]) noexcept
        {
            auto at = [p] (int frame) { return Frames::load (p + 2 * frame); };
            if constexpr (Registers == 1)
            {
                V even (0.0), odd (0.0);
#pragma GCC unroll 16
                for (int m = 0; m < Taps; m += 2)
                {
                    even = xsimd::fma (at (-m) + at (m - span), Frames::tap (taps, m), even);
                    odd = xsimd::fma (at (-m - 1) + at (m + 1 - span), Frames::tap (taps, m + 1), odd);
                }
                sums[0] = even + odd;
            }
            else
            {
                // Register 1's outputs come `perRegister` frames after register
                // 0's, so at tap m its near frame is register 0's at tap
                // m - perRegister, and register 0's far frame is register 1's
                // at that tap: each frame is loaded once and serves both
                // registers. The two arrays hold register 0's near frames and
                // register 1's far frames at taps m - 2 and m - 1 (one frame
                // to a register needs only the later).
                V near0Back[2] { perRegister == 2 ? at (2) : V (0.0), at (1) };
                V far1Back[2] { perRegister == 2 ? at (-span) : V (0.0), at (perRegister - span - 1) };
                V even0 (0.0), odd0 (0.0), even1 (0.0), odd1 (0.0);
                // A loop, not the whole sum unrolled: two lanes have too few
                // registers to hold an unrolled sum's shared frames, and four
                // gain little from it.
#pragma GCC unroll 2
                for (int m = 0; m < Taps; m += 2)
                {
                    const V near0 = at (-m), near0Odd = at (-m - 1);
                    const V far1 = at (perRegister - span + m), far1Odd = at (perRegister - span + m + 1);
                    const V near1 = perRegister == 2 ? near0Back[0] : near0Back[1];
                    const V near1Odd = perRegister == 2 ? near0Back[1] : near0;
                    const V far0 = perRegister == 2 ? far1Back[0] : far1Back[1];
                    const V far0Odd = perRegister == 2 ? far1Back[1] : far1;
                    const V tap = Frames::tap (taps, m), tapOdd = Frames::tap (taps, m + 1);
                    even0 = xsimd::fma (near0 + far0, tap, even0);
                    even1 = xsimd::fma (near1 + far1, tap, even1);
                    odd0 = xsimd::fma (near0Odd + far0Odd, tapOdd, odd0);
                    odd1 = xsimd::fma (near1Odd + far1Odd, tapOdd, odd1);
                    near0Back[0] = near0;
                    near0Back[1] = near0Odd;
                    far1Back[0] = far1;
                    far1Back[1] = far1Odd;
                }
                sums[0] = even0 + odd0;
                sums[1] = even1 + odd1;
            }
        }

        // Up-sampling by two, polyphase: of the zero-stuffed input, the even
        // outputs see only the even taps and the odd outputs only the middle
        // one, so each input frame costs Taps sums, not 4 Taps - 1. The
        // middle tap is 0.5 and the stuffing halves the level, so an odd
        // output is the input frame Taps - 1 back, and the even taps come
        // scaled by two (see Oversampler::prepare). Runs whole steps from
        // frame `from` on and returns where it stopped.
        static int up (const double* in, const double* taps, double* out, int from, int count) noexcept
        {
            int t = from;
            for (; t + outputs <= count; t += outputs)
            {
                V sums[Registers];
                evenSums (in + 2 * t, taps, sums);
                for (int j = 0; j < Registers; ++j)
                {
                    const int frame = t + j * perRegister;
                    Frames::storeInTurn (out + 4 * frame, sums[j], Frames::load (in + 2 * (frame - (Taps - 1))));
                }
            }
            return t;
        }

        // Down-sampling by two, polyphase: each output is the even taps over
        // the even input frames, plus the middle tap (0.5) over the odd input
        // frame Taps back. Only kept outputs are computed.
        static int down (const double* even, const double* odd, const double* taps, double* out, int from, int count) noexcept
        {
            const V half (0.5);
            int t = from;
            for (; t + outputs <= count; t += outputs)
            {
                V sums[Registers];
                evenSums (even + 2 * t, taps, sums);
                for (int j = 0; j < Registers; ++j)
                {
                    const int frame = t + j * perRegister;
                    xsimd::fma (Frames::load (odd + 2 * (frame - Taps)), half, sums[j]).store_unaligned (out + 2 * frame);
                }
            }
            return t;
        }
    };

    template <class TwoLaneLoops, class WideArch>
    struct PackedFilters;

    template <class Arch>
    using WideRegister = xsimd::batch<double, Arch>;

    // Arch: the two-lane set every loop uses. Wide, if not void: a
    // four-lane set the half-band filters use for two frames to a register,
    // and the filters for two stages at once.
    template <class Arch, class Wide = void>
    struct Loops
    {
        using Frame = xsimd::batch<double, Arch>;
        static_assert (Frame::size == 2, "one frame of two channels per register");

        static Frame load (const double* p) noexcept { return Frame::load_unaligned (p); }
        static void store (double* p, const Frame& x) noexcept { x.store_unaligned (p); }
        static Frame load (const LanePair& p) noexcept { return Frame::load_aligned (p.lane); }
        static void store (LanePair& p, const Frame& x) noexcept { x.store_aligned (p.lane); }

        // The half-band filters take as many outputs per step as two
        // registers hold (four on a four-lane set, two on two lanes), then
        // the frames left over one at a time.
        using StepRegister = std::conditional_t<std::is_void_v<Wide>, Frame, WideRegister<Wide>>;

        template <int Taps>
        static void halfBandUpAny (const FrameHistory& input, PairTaps taps, double* out, int frames) noexcept
        {
            const double* in = input.data + 2 * input.length;
            const int done = HalfBandStep<StepRegister, Taps, 2>::up (in, taps.taps, out, 0, frames);
            HalfBandStep<Frame, Taps, 1>::up (in, taps.taps, out, done, frames);
        }

        // The even and odd input frames are split into their own blocks in
        // one pass first: the sums then read frames stored a pass before,
        // not frames stored one by one just before.
        template <int Taps>
        static void halfBandDownAny (const FrameHistory& even, const FrameHistory& odd, PairTaps taps, const double* in,
                                     double* out, int frames) noexcept
        {
            double* evenFrames = even.data + 2 * even.length;
            double* oddFrames = odd.data + 2 * odd.length;
            using Split = FrameRegister<StepRegister>;
            int t = 0;
            for (; t + Split::perRegister <= frames; t += Split::perRegister)
            {
                StepRegister e, o;
                Split::splitInTurn (in + 4 * t, e, o);
                e.store_unaligned (evenFrames + 2 * t);
                o.store_unaligned (oddFrames + 2 * t);
            }
            for (; t < frames; ++t)
            {
                Frame e, o;
                FrameRegister<Frame>::splitInTurn (in + 4 * t, e, o);
                store (evenFrames + 2 * t, e);
                store (oddFrames + 2 * t, o);
            }
            const int done = HalfBandStep<StepRegister, Taps, 2>::down (evenFrames, oddFrames, taps.taps, out, 0, frames);
            HalfBandStep<Frame, Taps, 1>::down (evenFrames, oddFrames, taps.taps, out, done, frames);
        }

        // The designs have 30 even taps (every stage but the last
        // down-sampler) or 20 (that one): a fixed count gives the sums fixed
        // offsets and trip counts, and nothing else is ever run (see the
        // oversampler's tests).
        static void halfBandUp (const FrameHistory& input, PairTaps taps, double* out, int frames) noexcept
        {
            if (taps.count == 30)
                halfBandUpAny<30> (input, taps, out, frames);
            else
                halfBandUpAny<20> (input, taps, out, frames);
        }

        static void halfBandDown (const FrameHistory& even, const FrameHistory& odd, PairTaps taps, const double* in, double* out,
                                  int frames) noexcept
        {
            if (taps.count == 30)
                halfBandDownAny<30> (even, odd, taps, in, out, frames);
            else
                halfBandDownAny<20> (even, odd, taps, in, out, frames);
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
                store (lanes.envelope, curve.envelope());
                store (lanes.previousMagnitude, curve.previousMagnitude());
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
        [[gnu::flatten]] static void filtersFixed (FilterLanes& lanes, double* frames, int count) noexcept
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
        static_assert (Two::size == 4, "two frames of two channels per register");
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

        // Swaps the two frames of a register: one lane-crossing permute
        // (the library's generic swizzle takes six on AVX without AVX2).
        static Two swapped (const Two& x) noexcept { return _mm256_permute2f128_pd (x, x, 0x01); }

        // The first frame of a, then the second frame of b.
        static Two firstThenSecond (const Two& a, const Two& b) noexcept { return _mm256_blend_pd (a, b, 0b1100); }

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
                unpack (this->envelope(), first.envelope, second.envelope);
                unpack (this->previousMagnitude(), first.previousMagnitude, second.previousMagnitude);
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
