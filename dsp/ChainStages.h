#pragma once

namespace kestrum
{

// The filters at the oversampled rate, in the order a sample passes them:
// the layout of every pair's lanes, their loading and storing, and the
// packed loops' registers are made from this list.
namespace stages
{
    constexpr int lowBell = 0, midBell = 1, highBell = 2, highPass = 3, lowPass = 4, lowShelf = 5, highShelf = 6;
    constexpr int count = 7;
} // namespace stages

// Whether a stage saturates its input before its section: the bells and
// the low-pass.
// (Constants with internal linkage: the loops built for wider instruction
// sets define nothing the rest of the module could link to.)
constexpr bool stageSaturates[stages::count] { true, true, true, false, true, false, false };

} // namespace kestrum
