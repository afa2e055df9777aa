#pragma once

#include <cstdint>

namespace kestrum
{

// A switch that brings a stage in or takes it out: the stage's share of the
// output crosses between 0 (its input passes) and 1 (its output does) along
// a cubic with flat ends (a smoothstep from rest), which keeps the crossing
// free of clicks. A stage switched out keeps running, so a fade in starts
// from its real state.
//
// The arithmetic is defined in SwitchFade.cpp, built for the baseline
// instruction set, and never inlined: the loops built for wider sets call
// it, so an inline copy of theirs can never be the one every caller links
// to, and every set computes the same shares (a copy built with fused
// multiply-adds would round some of them differently).
struct SwitchFade
{
    bool on = true;       // where the switch stands, and so where the fade ends
    int32_t position = 0; // samples into the fade
    int32_t length = 0;   // position == length: no fade in progress
    double from = 1.0;    // the share where the fade began
    double slope = 0.0;   // ... and how fast it was moving then, per sample

    bool fading() const noexcept { return position < length; }

    // The stage's share for the next sample; then one sample on.
    [[gnu::noinline]] double next() noexcept;

    // A flip during a fade turns it round from where the share stands,
    // moving as it moves, so neither the share nor its slope jumps.
    void flip (bool nowOn, int32_t fadeLength) noexcept;

    // Straight to where the switch stands, as after preparing.
    void settle (bool nowOn) noexcept;

private:
    // The cubic through (0, from) with the given slope to (1, target) at
    // rest, at sample p of the fade, and its slope there.
    double shareAt (int32_t p) const noexcept;
    double slopeAt (int32_t p) const noexcept;
};

} // namespace kestrum
