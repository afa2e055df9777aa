#pragma once

// The filters with every stage in and settled, several stages side by side
// in one wide register: two to a four-lane register (AVX), four to an
// eight-lane one (AVX-512). Include only from the loop files (see
// PairKernelLoops.h): everything here has internal linkage.
//
// The chain is described once, as its seven stages in order (three
// saturated bells, the high-pass, the saturated low-pass, the tilt's low
// and high shelf: ChainStages.h) and, per register width, which stage sits
// in which slot of which register. The packing of the stages' state, the
// routing of each stage's input from the stage before it and the output are
// generated from those two lists.
//
// The units are skewed: in step i unit k takes sample i - s k, so every
// unit's input is an output of s steps ago and the units are independent
// within a step, whichever register they share (s = 2 on four lanes, 5 on
// eight, where thirty-two registers hold more steps in flight). The first
// and last 6 s steps, where some units have no sample, run unit by unit on
// two lanes.

#include "Biquad.h"
#include "PairKernels.h"
#include "SaturatorCurve.h"

#include <xsimd/xsimd.hpp>

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <utility>

namespace kestrum
{
namespace
{
    // A section's lanes, in the order Biquad takes them.
    constexpr LanePair SectionLanes::*sectionFields[9] { &SectionLanes::b0, &SectionLanes::b1, &SectionLanes::b2,
                                                        &SectionLanes::a1, &SectionLanes::a2, &SectionLanes::x1,
                                                        &SectionLanes::x2, &SectionLanes::y1, &SectionLanes::y2 };

    // The chain's units are its stages (ChainStages.h), in order.
    constexpr int numUnits = stages::count;
    constexpr bool hasSaturator (int unit) noexcept { return stageSaturates[unit]; }

    // Which unit sits in each slot of each register (-1: a spare slot, which
    // runs a copy of the register's first unit and is thrown away). A
    // register holds saturated units only or none.
    template <int slots>
    struct PackedLayout;

    template <>
    struct PackedLayout<2>
    {
        static constexpr int registers = 4;
        static constexpr int skew = 2; // with sixteen registers a longer skew gains nothing
        static constexpr int units[registers][2] { { 0, 1 }, { 2, 4 }, { 3, 5 }, { 6, -1 } };
    };

    template <>
    struct PackedLayout<4>
    {
        static constexpr int registers = 2;
        static constexpr int skew = 5; // thirty-two registers hold five steps' outputs
        static constexpr int units[registers][4] { { 0, 1, 2, 4 }, { 3, 5, 6, -1 } };
    };

    // Where a unit sits: register and slot (none for the block's input,
    // unit -1).
    struct Place
    {
        int reg = -1, slot = -1;
    };

    template <int slots>
    constexpr Place placeOf (int unit) noexcept
    {
        using Layout = PackedLayout<slots>;
        for (int r = 0; r < Layout::registers && unit >= 0; ++r)
            for (int s = 0; s < slots; ++s)
                if (Layout::units[r][s] == unit)
                    return { r, s };
        return {};
    }

    template <int slots>
    constexpr bool layoutIsSound() noexcept
    {
        using Layout = PackedLayout<slots>;
        for (int u = 0; u < numUnits; ++u)
            if (placeOf<slots> (u).reg < 0)
                return false;
        for (int r = 0; r < Layout::registers; ++r)
        {
            if (Layout::units[r][0] < 0)
                return false;
            for (int s = 0; s < slots; ++s)
                if (Layout::units[r][s] >= 0 && hasSaturator (Layout::units[r][s]) != hasSaturator (Layout::units[r][0]))
                    return false;
        }
        return true;
    }

    // The unit in a slot, a spare slot standing for the register's first.
    template <int slots>
    constexpr int unitIn (int reg, int slot) noexcept
    {
        const int unit = PackedLayout<slots>::units[reg][slot];
        return unit >= 0 ? unit : PackedLayout<slots>::units[reg][0];
    }

    // How a register's input is gathered: for each slot, the place of the
    // unit before its unit, or the block's input for the first unit.
    template <class W, int slots>
    struct Routing;

    // Four lanes, two slots: each half from any half of two registers in
    // one permute, the block's input merged in with a blend.
    template <class W>
    struct Routing<W, 2>
    {
        template <int reg, int registers>
        [[gnu::always_inline]] static W gather (const W (&outs)[registers], const double* input) noexcept
        {
            constexpr Place a = placeOf<2> (unitIn<2> (reg, 0) - 1), b = placeOf<2> (unitIn<2> (reg, 1) - 1);
            // Never from the block's input in slot 1: the first unit sits in slot 0.
            static_assert (b.reg >= 0 && (a.reg >= 0 || reg == placeOf<2> (0).reg));
            if constexpr (a.reg < 0)
                return _mm256_blend_pd (W::load_unaligned (input).data, _mm256_permute2f128_pd (outs[b.reg].data, outs[b.reg].data, b.slot << 4), 0b1100);
            else if constexpr (a.reg == b.reg && a.slot == 0 && b.slot == 1)
                return outs[a.reg]; // a register's outputs are the next one's inputs as they lie
            else
                return _mm256_permute2f128_pd (outs[a.reg].data, outs[b.reg].data, a.slot | ((2 + b.slot) << 4));
        }

        // The last unit's frame: one register's store (the frame after it
        // is rewritten in the next step).
        template <int slot>
        static void storeSlot (double* out, const W& x) noexcept
        {
            if constexpr (slot == 0)
                x.store_unaligned (out);
            else
                _mm_storeu_pd (out, _mm256_extractf128_pd (x.data, 1));
        }
    };

    // Eight lanes, four slots: any lane from two registers in one permute,
    // the block's input loaded straight into its slot.
    template <class W>
    struct Routing<W, 4>
    {
        template <int reg, int registers>
        [[gnu::always_inline]] static W gather (const W (&outs)[registers], const double* input) noexcept
        {
            static_assert (registers <= 2, "one two-register permute per register");
            constexpr Place from[4] { placeOf<4> (unitIn<4> (reg, 0) - 1), placeOf<4> (unitIn<4> (reg, 1) - 1),
                                      placeOf<4> (unitIn<4> (reg, 2) - 1), placeOf<4> (unitIn<4> (reg, 3) - 1) };
            constexpr auto lane = [] (Place p, int half) { return p.reg < 0 ? 0 : 8 * p.reg + 2 * p.slot + half; };
            const __m512i index = _mm512_setr_epi64 (lane (from[0], 0), lane (from[0], 1), lane (from[1], 0), lane (from[1], 1),
                                                     lane (from[2], 0), lane (from[2], 1), lane (from[3], 0), lane (from[3], 1));
            const W routed = _mm512_permutex2var_pd (outs[0].data, index, outs[registers - 1].data);
            constexpr int inputSlot = from[0].reg < 0 ? 0 : (from[1].reg < 0 ? 1 : (from[2].reg < 0 ? 2 : (from[3].reg < 0 ? 3 : -1)));
            if constexpr (inputSlot < 0)
                return routed;
            else
                return _mm512_mask_loadu_pd (routed.data, static_cast<__mmask8> (3 << (2 * inputSlot)), input - 2 * inputSlot);
        }

        template <int slot>
        static void storeSlot (double* out, const W& x) noexcept
        {
            _mm_storeu_pd (out, _mm512_extractf64x2_pd (x.data, slot));
        }
    };

    template <class TwoLaneLoops, class WideArch>
    struct PackedFilters
    {
        using Frame = typename TwoLaneLoops::Frame;
        using W = xsimd::batch<double, WideArch>;
        static constexpr int slots = static_cast<int> (W::size) / 2;
        using Layout = PackedLayout<slots>;
        static constexpr int registers = Layout::registers;
        static_assert (layoutIsSound<slots>(), "every unit placed once, saturated and plain units in registers of their own");
        using Route = Routing<W, slots>;

        static W pack (const LanePair* const (&lanes)[slots]) noexcept
        {
            alignas (64) double all[2 * slots];
            for (int s = 0; s < slots; ++s)
            {
                all[2 * s] = lanes[s]->lane[0];
                all[2 * s + 1] = lanes[s]->lane[1];
            }
            return W::load_aligned (all);
        }

        static void unpack (const W& x, LanePair* const (&lanes)[slots]) noexcept
        {
            alignas (64) double all[2 * slots];
            x.store_aligned (all);
            for (int s = 0; s < slots; ++s)
                if (lanes[s] != nullptr)
                {
                    lanes[s]->lane[0] = all[2 * s];
                    lanes[s]->lane[1] = all[2 * s + 1];
                }
        }

        // A register's units' state, a spare slot's a copy of the first
        // unit's that is never written back.
        struct RegisterLanes
        {
            SectionLanes* sections[slots] {};
            SaturatorLanes* saturators[slots] {}; // all a blank one's in a register of plain sections
            bool spare[slots] {};
            SectionLanes spareSection;
            SaturatorLanes spareSaturator;

            RegisterLanes (FilterLanes& lanes, int reg) noexcept
                : spareSection (lanes.sections[Layout::units[reg][0]])
            {
                const bool saturated = hasSaturator (Layout::units[reg][0]);
                if (saturated)
                    spareSaturator = lanes.saturators[Layout::units[reg][0]];
                for (int s = 0; s < slots; ++s)
                {
                    const int unit = Layout::units[reg][s];
                    spare[s] = unit < 0;
                    sections[s] = spare[s] ? &spareSection : &lanes.sections[unit];
                    saturators[s] = saturated && ! spare[s] ? &lanes.saturators[unit] : &spareSaturator;
                }
            }

            // It points into itself: made in place, never copied.
            RegisterLanes (const RegisterLanes&) = delete;
            RegisterLanes& operator= (const RegisterLanes&) = delete;

            template <class Lanes>
            static W packed (Lanes* const (&from)[slots], LanePair Lanes::*field) noexcept
            {
                const LanePair* fields[slots];
                for (int s = 0; s < slots; ++s)
                    fields[s] = &(from[s]->*field);
                return pack (fields);
            }

            W section (LanePair SectionLanes::*field) const noexcept { return packed (sections, field); }
            W saturator (LanePair SaturatorLanes::*field) const noexcept { return packed (saturators, field); }

            // Results go back to every slot but the spare ones.
            template <class Lanes>
            void writeBack (const W& x, Lanes* const (&to)[slots], LanePair Lanes::*field) const noexcept
            {
                LanePair* fields[slots];
                for (int s = 0; s < slots; ++s)
                    fields[s] = spare[s] ? nullptr : &(to[s]->*field);
                unpack (x, fields);
            }
        };

        struct PackedSection : Biquad<W>
        {
            explicit PackedSection (const RegisterLanes& r) noexcept : Biquad<W> (packed (r)) {}

            static std::array<W, 9> packed (const RegisterLanes& r) noexcept
            {
                std::array<W, 9> fields;
                for (size_t k = 0; k < fields.size(); ++k)
                    fields[k] = r.section (sectionFields[k]);
                return fields;
            }

            void storeHistory (const RegisterLanes& r) const noexcept
            {
                r.writeBack (this->x1, r.sections, &SectionLanes::x1);
                r.writeBack (this->x2, r.sections, &SectionLanes::x2);
                r.writeBack (this->y1, r.sections, &SectionLanes::y1);
                r.writeBack (this->y2, r.sections, &SectionLanes::y2);
            }
        };

        // The settled saturator: the drive has reached the value its update
        // keeps (see drivesAreSettled), so it is a constant of the block and
        // goes into the gain.
        struct PackedSaturator : SaturatorCurve<W>
        {
            explicit PackedSaturator (const RegisterLanes& r) noexcept
                : SaturatorCurve<W> (r.saturator (&SaturatorLanes::transientAmount),
                                     r.saturator (&SaturatorLanes::outputScale) * r.saturator (&SaturatorLanes::drive),
                                     r.saturator (&SaturatorLanes::kneeA), r.saturator (&SaturatorLanes::kneeB),
                                     r.saturator (&SaturatorLanes::envelope), r.saturator (&SaturatorLanes::previousMagnitude))
            {
            }

            void storeState (const RegisterLanes& r) const noexcept
            {
                r.writeBack (this->envelope(), r.saturators, &SaturatorLanes::envelope);
                r.writeBack (this->previousMagnitude(), r.saturators, &SaturatorLanes::previousMagnitude);
            }
        };

        // Unit k takes sample i - skew k in step i.
        static constexpr int skew = Layout::skew;
        static constexpr int depth = skew * (numUnits - 1); // steps before the last unit has a sample
        static constexpr Place last = placeOf<slots> (numUnits - 1);

        // Whether a register holds a unit whose output another unit takes.
        static constexpr bool feedsAUnit (size_t reg) noexcept
        {
            for (int s = 0; s < slots; ++s)
                if (const int unit = Layout::units[reg][s]; unit >= 0 && unit < numUnits - 1)
                    return true;
            return false;
        }

        // The outputs in flight: unit k's, by the parity of the step that
        // made them (the last unit's go straight to the block).
        using Carried = Frame[numUnits - 1][skew];

        // Every unit on two lanes, from the same table, for the steps where
        // some units have no sample.
        struct TwoLaneUnits
        {
            using Section = typename TwoLaneLoops::Section;
            using Saturator = typename TwoLaneLoops::Saturator;

            std::array<Section, numUnits> sections;
            std::array<Saturator, numUnits> saturators;

            template <size_t... u>
            TwoLaneUnits (FilterLanes& lanes, std::index_sequence<u...>) noexcept
                : sections { Section (lanes.sections[u])... },
                  saturators { Saturator (lanes.saturators[u])... } // read only where the stage saturates
            {
            }

            Frame process (int unit, const Frame& x) noexcept
            {
                const size_t u = static_cast<size_t> (unit);
                return sections[u].process (hasSaturator (unit) ? saturators[u].template process<false> (x) : x);
            }

            void store (FilterLanes& lanes) const noexcept
            {
#pragma GCC unroll 8
                for (int unit = 0; unit < numUnits; ++unit)
                {
                    sections[static_cast<size_t> (unit)].storeHistory (lanes.sections[unit]);
                    if (hasSaturator (unit))
                        saturators[static_cast<size_t> (unit)].storeState();
                }
            }
        };

        // Steps where some units have no sample run unit by unit on two
        // lanes: unit k runs only if sample i - skew k lies in the block,
        // the later units first, so that each takes what the one before it
        // left `skew` steps ago.
        static void partialSteps (FilterLanes& lanes, double* frames, int count, int from, int to, Carried& carried) noexcept
        {
            TwoLaneUnits units (lanes, std::make_index_sequence<numUnits> {});
            for (int i = from; i < to; ++i)
            {
                const int slot = i % skew;
#pragma GCC unroll 8
                for (int unit = numUnits - 1; unit >= 0; --unit)
                {
                    const int sample = i - skew * unit;
                    if (sample < 0 || sample >= count)
                        continue;
                    const Frame in = unit == 0 ? TwoLaneLoops::load (frames + 2 * i) : carried[unit - 1][slot];
                    const Frame out = units.process (unit, in);
                    if (unit == numUnits - 1)
                        TwoLaneLoops::store (frames + 2 * sample, out);
                    else
                        carried[unit][slot] = out;
                }
            }
            units.store (lanes);
        }

        // A register of carried outputs and back (the last unit's and the
        // spare slots' are not carried).
        static W packCarried (const Carried& carried, int reg, int parity) noexcept
        {
            LanePair values[slots];
            const LanePair* from[slots];
            for (int s = 0; s < slots; ++s)
            {
                const int unit = Layout::units[reg][s];
                if (unit >= 0 && unit < numUnits - 1)
                    TwoLaneLoops::store (values[s], carried[unit][parity]);
                else
                    values[s] = LanePair {};
                from[s] = &values[s];
            }
            return pack (from);
        }

        static void unpackCarried (const W& x, Carried& carried, int reg, int parity) noexcept
        {
            LanePair values[slots];
            LanePair* to[slots];
            for (int s = 0; s < slots; ++s)
                to[s] = &values[s];
            unpack (x, to);
            for (int s = 0; s < slots; ++s)
            {
                const int unit = Layout::units[reg][s];
                if (unit >= 0 && unit < numUnits - 1)
                    carried[unit][parity] = TwoLaneLoops::load (values[s]);
            }
        }

        template <size_t... r>
        struct Packed
        {
            std::array<RegisterLanes, registers> lanes;
            std::array<PackedSection, registers> sections;
            std::array<PackedSaturator, registers> saturators;

            explicit Packed (FilterLanes& filterLanes) noexcept
                : lanes { RegisterLanes (filterLanes, static_cast<int> (r))... },
                  sections { PackedSection (lanes[r])... },
                  saturators { PackedSaturator (lanes[r])... }
            {
            }

            // Register k's units take one sample each.
            template <bool track, size_t k>
            [[gnu::always_inline]] W stepRegister (const double* input, const W (&before)[registers]) noexcept
            {
                const W in = Route::template gather<static_cast<int> (k)> (before, input);
                if constexpr (hasSaturator (Layout::units[k][0]))
                    return sections[k].template process<track> (saturators[k].shape (in));
                else
                    return sections[k].template process<track> (in);
            }

            // One step: every register reads the outputs of `skew` steps ago
            // (held in the same variables) and leaves its own. A register
            // that feeds no unit (the last unit's, on four lanes) is not
            // carried to the next step: its result goes straight out.
            template <bool track>
            [[gnu::always_inline]] void step (double* frames, int i, W (&outs)[registers]) noexcept
            {
                W before[registers];
                ((before[r] = outs[r]), ...);
                W lastOut;
                auto run = [&] (auto k) {
                    const W result = stepRegister<track, decltype (k)::value> (frames + 2 * i, before);
                    if constexpr (decltype (k)::value == static_cast<size_t> (last.reg))
                        lastOut = result;
                    if constexpr (feedsAUnit (decltype (k)::value))
                        outs[decltype (k)::value] = result;
                };
                (run (std::integral_constant<size_t, r> {}), ...);
                Route::template storeSlot<last.slot> (frames + 2 * (i - depth), lastOut);
            }

            void store() noexcept
            {
                (sections[r].storeHistory (lanes[r]), ...);
                ((hasSaturator (Layout::units[r][0]) ? saturators[r].storeState (lanes[r]) : void()), ...);
            }

            // The outputs in flight, from the carried ones and back.
            static void fromCarried (const Carried& carried, int parity, W (&outs)[registers]) noexcept
            {
                ((outs[r] = packCarried (carried, r, parity)), ...);
            }

            static void toCarried (const W (&outs)[registers], int parity, Carried& carried) noexcept
            {
                (unpackCarried (outs[r], carried, r, parity), ...);
            }
        };

        template <size_t... r>
        static auto makePacked (FilterLanes& lanes, std::index_sequence<r...>) noexcept
        {
            return Packed<r...> (lanes);
        }

        template <size_t... p>
        static void run (FilterLanes& lanes, double* frames, int count, std::index_sequence<p...>) noexcept
        {
            Carried carried {};
            const int steadyFrom = std::min (depth, count);
            partialSteps (lanes, frames, count, 0, steadyFrom, carried);

            if (steadyFrom < count)
            {
                auto packed = makePacked (lanes, std::make_index_sequence<registers> {});

                // Nothing crosses between a register's slots through memory
                // in the loop: a load of frames just stored one by one would
                // wait for the stores.
                W outs[skew][registers];
                ((packed.fromCarried (carried, static_cast<int> (p), outs[p])), ...);
                // The last two steps record the sections' history.
                int i = steadyFrom;
                for (; i + skew + 1 < count; i += skew)
                    (packed.template step<false> (frames, i + static_cast<int> (p), outs[p]), ...);
                for (; i < count; ++i)
                    ((i % skew == static_cast<int> (p) ? packed.template step<true> (frames, i, outs[p]) : void()), ...);
                ((packed.toCarried (outs[p], static_cast<int> (p), carried)), ...);
                packed.store();
            }

            partialSteps (lanes, frames, count, std::max (steadyFrom, count), count + depth, carried);
        }

        static void run (FilterLanes& lanes, double* frames, int count) noexcept
        {
            run (lanes, frames, count, std::make_index_sequence<skew> {});
        }
    };
} // namespace
} // namespace kestrum
