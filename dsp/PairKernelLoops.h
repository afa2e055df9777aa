#pragma once

// The oversampled loops, written once for any two-lane instruction set (and
// a wider one for the half-band filters and the packed filters) and
// compiled once per set (PairKernelsSse2.cpp, PairKernelsFma.cpp,
// PairKernelsAvx512.cpp). Include only from those files: everything here has
// internal linkage, so code built for a wider set can never stand in for the
// baseline one. The section and the saturator curve are the ones the scalar
// filters run (Biquad.h, SaturatorCurve.h), on registers.
//
// Each variant the loops take (here, in HalfBandSteps.h and in
// PackedFilters.h) is kept because a benchmark row shows it pays; the
// README lists them with their figures. Frames left over after the last
// full step run one to a two-lane register. The designs' tap counts (30
// and 20 even taps) are fixed at compile time and are even, so the sums
// take taps in twos with no odd tail.

#include "Biquad.h"
#include "HalfBandSteps.h"
#include "PackedFilters.h"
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
        // registers hold (eight on an eight-lane set, four on four lanes,
        // two on two), on eight lanes then one register's four, then the
        // frames left over one at a time.
        using StepRegister = std::conditional_t<std::is_void_v<Wide>, Frame, WideRegister<Wide>>;
        static constexpr int partialSums = FrameRegister<StepRegister>::perRegister == 4 ? 4 : 2;

        template <int Taps>
        static void halfBandUpAny (const FrameHistory& input, PairTaps taps, double* out, int frames) noexcept
        {
            const double* in = input.data + 2 * input.length;
            int done = HalfBandStep<StepRegister, Taps, 2, partialSums>::up (in, taps.taps, out, 0, frames);
            if constexpr (FrameRegister<StepRegister>::perRegister == 4)
                done = HalfBandStep<StepRegister, Taps, 1, partialSums>::up (in, taps.taps, out, done, frames);
            HalfBandStep<Frame, Taps, 1, partialSums>::up (in, taps.taps, out, done, frames);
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
            int done = HalfBandStep<StepRegister, Taps, 2, partialSums>::down (evenFrames, oddFrames, taps.taps, out, 0, frames);
            if constexpr (FrameRegister<StepRegister>::perRegister == 4)
                done = HalfBandStep<StepRegister, Taps, 1, partialSums>::down (evenFrames, oddFrames, taps.taps, out, done, frames);
            HalfBandStep<Frame, Taps, 1, partialSums>::down (evenFrames, oddFrames, taps.taps, out, done, frames);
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
                : all { Section (lanes.sections[stages::lowBell]), Section (lanes.sections[stages::midBell]),
                        Section (lanes.sections[stages::highBell]), Saturator (lanes.saturators[stages::lowBell]),
                        Saturator (lanes.saturators[stages::midBell]), Saturator (lanes.saturators[stages::highBell]),
                        Section (lanes.sections[stages::highPass]), Section (lanes.sections[stages::lowPass]),
                        Section (lanes.sections[stages::lowShelf]), Section (lanes.sections[stages::highShelf]),
                        Saturator (lanes.saturators[stages::lowPass]) }
            {
            }

            void store (FilterLanes& lanes) const noexcept
            {
                const Section* sections[stages::count] { &all.bell0, &all.bell1, &all.bell2, &all.highPass,
                                                         &all.lowPass, &all.lowShelf, &all.highShelf };
                for (int stage = 0; stage < stages::count; ++stage)
                    sections[stage]->storeHistory (lanes.sections[stage]);
                for (const auto* saturator : { &all.saturator0, &all.saturator1, &all.saturator2, &all.lowPassSaturator })
                    saturator->storeState();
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
            for (int stage = 0; stage < stages::count; ++stage)
                if (stageSaturates[stage] && (lanes.saturators[stage].rampActive[0] || lanes.saturators[stage].rampActive[1]))
                    return true;
            return false;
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
            for (int stage = 0; stage < stages::count; ++stage)
                if (stageSaturates[stage] && ! settled (lanes.saturators[stage]))
                    return false;
            return true;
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
} // namespace
} // namespace kestrum
