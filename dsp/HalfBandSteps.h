#pragma once

// The half-band filters' inner steps on a register of any width: one, two or
// four frames of a pair of channels to a register (two, four or eight
// lanes). Include only from the loop files (see PairKernelLoops.h):
// everything here has internal linkage.

#include "FusedArithmetic.h"

#include <immintrin.h>

#include <type_traits>

namespace kestrum
{
namespace
{
    // Frames of a pair of channels, one (two lanes), two (four lanes) or
    // four (eight lanes) to a register, in the order they are stored.
    template <class V>
    struct FrameRegister
    {
        static constexpr int perRegister = static_cast<int> (V::size) / 2;
        static_assert (perRegister == 1 || perRegister == 2 || perRegister == 4, "one, two or four frames of two channels per register");

        static V load (const double* p) noexcept { return V::load_unaligned (p); }

        // Tap m of a design stored once per lane, in every lane.
        static V tap (const double* taps, int m) noexcept
        {
            if constexpr (perRegister == 1)
                return V::load_unaligned (taps + 2 * m);
            else
                return V (taps[2 * m]);
        }

        // a's frames and b's in turn: a0 b0 a1 b1 ...
        static void storeInTurn (double* out, const V& a, const V& b) noexcept
        {
            if constexpr (perRegister == 1)
            {
                a.store_unaligned (out);
                b.store_unaligned (out + 2);
            }
            else if constexpr (perRegister == 2)
            {
                V (_mm256_permute2f128_pd (a.data, b.data, 0x20)).store_unaligned (out);
                V (_mm256_permute2f128_pd (a.data, b.data, 0x31)).store_unaligned (out + 4);
            }
            else
            {
                // Lane indices of a, then 8 + those of b.
                V (_mm512_permutex2var_pd (a.data, _mm512_setr_epi64 (0, 1, 8, 9, 2, 3, 10, 11), b.data)).store_unaligned (out);
                V (_mm512_permutex2var_pd (a.data, _mm512_setr_epi64 (4, 5, 12, 13, 6, 7, 14, 15), b.data)).store_unaligned (out + 8);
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
            else if constexpr (perRegister == 2)
            {
                const V first = load (in), second = load (in + 4);
                even = _mm256_permute2f128_pd (first.data, second.data, 0x20);
                odd = _mm256_permute2f128_pd (first.data, second.data, 0x31);
            }
            else
            {
                const V first = load (in), second = load (in + 8);
                even = _mm512_permutex2var_pd (first.data, _mm512_setr_epi64 (0, 1, 4, 5, 8, 9, 12, 13), second.data);
                odd = _mm512_permutex2var_pd (first.data, _mm512_setr_epi64 (2, 3, 6, 7, 10, 11, 14, 15), second.data);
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
    //
    // `Partials`: how many sums an output's taps gather in, taps taken in
    // turn (2: the even and the odd ones; 4 on eight lanes, where two
    // registers' four sums are too few products in flight to keep both of
    // the multiply-add units busy). Every step of a path takes the same
    // count, so an output has the same value whatever block it falls in.
    template <class V, int Taps, int Registers, int Partials = 2>
    struct HalfBandStep
    {
        static_assert (Taps % 2 == 0, "the designs have even tap counts: the sums take taps in twos");
        static_assert (Registers == 1 || Registers == 2);
        static_assert (Partials == 2 || Partials == 4);
        using Frames = FrameRegister<V>;
        static constexpr int perRegister = Frames::perRegister;
        static constexpr int outputs = Registers * perRegister;
        static constexpr int span = 2 * Taps - 1; // frames back to the oldest a sum reads

        // The four partial sums joined: the even taps', the odd taps', then both.
        static V joined (const V (&partial)[4]) noexcept { return (partial[0] + partial[2]) + (partial[1] + partial[3]); }

        // Four sums: each tap t goes to sum t mod 4.
        [[gnu::always_inline]] static void fourSums (const double* p, const double* taps, V (&sums)[Registers]) noexcept
        {
            auto at = [p] (int frame) { return Frames::load (p + 2 * frame); };
            if constexpr (Registers == 1)
            {
                V partial[4] { V (0.0), V (0.0), V (0.0), V (0.0) };
#pragma GCC unroll 32
                for (int t = 0; t < Taps; ++t)
                    partial[t % 4] = mulAdd (at (-t) + at (t - span), Frames::tap (taps, t), partial[t % 4]);
                sums[0] = joined (partial);
            }
            else
            {
                // As in the two-sum step below, each frame is loaded once for
                // both registers; with four frames to a register and four taps
                // a round, register 1 takes at each tap the frames register 0
                // loaded a round before. And each stream of frames (register
                // 0's near ones, register 1's far ones) is loaded four frames
                // at a time, a load a round, the frames for the taps between
                // shifted out of two such loads: most four-frame loads would
                // straddle two cache lines.
                static_assert (perRegister == 4, "four sums on two registers: eight lanes");
                V nearBack[4], farBack[4];
                for (int j = 0; j < 4; ++j)
                {
                    nearBack[j] = at (4 - j);
                    farBack[j] = at (j - span);
                }
                V partial0[4] { V (0.0), V (0.0), V (0.0), V (0.0) }, partial1[4] { V (0.0), V (0.0), V (0.0), V (0.0) };
                // The frames `2 q` lanes on from `low` into `high`.
                auto shifted = [] (const V& high, const V& low, auto q) {
                    if constexpr (decltype (q)::value == 0)
                        return low;
                    else
                        return V (_mm512_castsi512_pd (_mm512_maskz_alignr_epi64 (0xff, _mm512_castpd_si512 (high.data), _mm512_castpd_si512 (low.data),
                                                                            2 * decltype (q)::value)));
                };
                using Q0 = std::integral_constant<int, 0>;
                using Q1 = std::integral_constant<int, 1>;
                using Q2 = std::integral_constant<int, 2>;
                using Q3 = std::integral_constant<int, 3>;
                // Round k: near frames from -4k - 3 (at tap 4k + 3) to -4k + 3,
                // far ones from 4 - span + 4k to 4 - span + 4k + 6.
                V nearNewer = at (0), farOlder = at (4 - span);
                auto round = [&] (int t, auto... q) {
                    const V nearOlder = at (-t - 4), farNewer = at (4 - span + t + 4);
                    auto tapAt = [&] (auto qc) {
                        constexpr int k = decltype (qc)::value;
                        const V near0 = k == 0 ? nearNewer : shifted (nearNewer, nearOlder, std::integral_constant<int, (4 - k) % 4> {});
                        const V far1 = shifted (farNewer, farOlder, qc);
                        const V tap = Frames::tap (taps, t + k);
                        partial0[k] = mulAdd (near0 + farBack[k], tap, partial0[k]);
                        partial1[k] = mulAdd (nearBack[k] + far1, tap, partial1[k]);
                        nearBack[k] = near0;
                        farBack[k] = far1;
                    };
                    (tapAt (q), ...);
                    nearNewer = nearOlder;
                    farOlder = farNewer;
                };
                int t = 0;
#pragma GCC unroll 1
                for (; t + 4 <= Taps; t += 4)
                    round (t, Q0 {}, Q1 {}, Q2 {}, Q3 {});
                if constexpr (Taps % 4 == 2)
                    round (t, Q0 {}, Q1 {});
                sums[0] = joined (partial0);
                sums[1] = joined (partial1);
            }
        }

        [[gnu::always_inline]] static void evenSums (const double* p, const double* taps, V (&sums)[Registers]) noexcept
        {
            if constexpr (Partials == 4)
                fourSums (p, taps, sums);
            else
                twoSums (p, taps, sums);
        }

        // Two sums: the even taps' and the odd taps'.
        [[gnu::always_inline]] static void twoSums (const double* p, const double* taps, V (&sums)[Registers]) noexcept
        {
            auto at = [p] (int frame) { return Frames::load (p + 2 * frame); };
            if constexpr (Registers == 1)
            {
                V even (0.0), odd (0.0);
#pragma GCC unroll 16
                for (int m = 0; m < Taps; m += 2)
                {
                    even = mulAdd (at (-m) + at (m - span), Frames::tap (taps, m), even);
                    odd = mulAdd (at (-m - 1) + at (m + 1 - span), Frames::tap (taps, m + 1), odd);
                }
                sums[0] = even + odd;
            }
            else
            {
                // Register 1's outputs come P = `perRegister` frames after
                // register 0's, so at tap m its near frame is register 0's at
                // tap m - P, and register 0's far frame is register 1's at
                // that tap: each frame is loaded once and serves both
                // registers. The arrays hold register 0's near frames and
                // register 1's far frames at taps m - P to m - 1.
                constexpr int P = perRegister;
                V nearBack[P], farBack[P];
                for (int j = 0; j < P; ++j)
                {
                    nearBack[j] = at (P - j);
                    farBack[j] = at (j - span);
                }
                V even0 (0.0), odd0 (0.0), even1 (0.0), odd1 (0.0);
                // A loop, not the whole sum unrolled: two lanes have too few
                // registers to hold an unrolled sum's shared frames, and four
                // gain little from it.
#pragma GCC unroll 2
                for (int m = 0; m < Taps; m += 2)
                {
                    const V near0 = at (-m), near0Odd = at (-m - 1);
                    const V far1 = at (P - span + m), far1Odd = at (P - span + m + 1);
                    const V near1 = nearBack[0], near1Odd = P == 1 ? near0 : nearBack[1 % P];
                    const V far0 = farBack[0], far0Odd = P == 1 ? far1 : farBack[1 % P];
                    const V tap = Frames::tap (taps, m), tapOdd = Frames::tap (taps, m + 1);
                    even0 = mulAdd (near0 + far0, tap, even0);
                    even1 = mulAdd (near1 + far1, tap, even1);
                    odd0 = mulAdd (near0Odd + far0Odd, tapOdd, odd0);
                    odd1 = mulAdd (near1Odd + far1Odd, tapOdd, odd1);
                    if constexpr (P == 1)
                    {
                        nearBack[0] = near0Odd;
                        farBack[0] = far1Odd;
                    }
                    else
                    {
                        for (int j = 0; j + 2 < P; ++j)
                        {
                            nearBack[j] = nearBack[j + 2];
                            farBack[j] = farBack[j + 2];
                        }
                        nearBack[P - 2] = near0;
                        nearBack[P - 1] = near0Odd;
                        farBack[P - 2] = far1;
                        farBack[P - 1] = far1Odd;
                    }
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
                    mulAdd (Frames::load (odd + 2 * (frame - Taps)), half, sums[j]).store_unaligned (out + 2 * frame);
                }
            }
            return t;
        }
    };

} // namespace
} // namespace kestrum
