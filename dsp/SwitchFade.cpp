/*
 * Evaluates a switch's share along a cubic that starts at `from` with `slope` and ends at rest on
 * 0 or 1. next() steps along it, and flip() reads it mid-fade to begin the next one.
 */
#include "SwitchFade.h"

namespace kestrum
{

double SwitchFade::next() noexcept
{
    if (position >= length)
        return on ? 1.0 : 0.0;
    const double share = shareAt (position++);
    // A slope carried into a much longer fade can push the cubic outside 0 to 1.
    return share < 0.0 ? 0.0 : (share > 1.0 ? 1.0 : share);
}

void SwitchFade::flip (bool nowOn, int32_t fadeLength) noexcept
{
    if (nowOn == on)
        return;
    double share = on ? 1.0 : 0.0, moving = 0.0;
    if (fading())
    {
        // Read before `on`, `from` and `position` change, since the cubic depends on them. Halfway
        // through a 100-sample fade from rest, the share is 0.5 and the slope 1.5 / 100 = 0.015.
        share = shareAt (position);
        moving = slopeAt (position);
    }
    on = nowOn;
    from = share;
    slope = moving;
    position = 0;
    length = fadeLength;
}

void SwitchFade::settle (bool nowOn) noexcept
{
    on = nowOn;
    from = on ? 1.0 : 0.0;
    slope = 0.0;
    position = length = 0;
}

double SwitchFade::shareAt (int32_t p) const noexcept
{
    const double t = static_cast<double> (p) / static_cast<double> (length);
    const double to = on ? 1.0 : 0.0;
    const double rise = t * t * (3.0 - 2.0 * t);
    const double carry = t * (1.0 - t) * (1.0 - t) * slope * static_cast<double> (length);
    return from + (to - from) * rise + carry;
}

double SwitchFade::slopeAt (int32_t p) const noexcept
{
    const double t = static_cast<double> (p) / static_cast<double> (length);
    const double to = on ? 1.0 : 0.0;
    const double rise = 6.0 * t * (1.0 - t);
    const double carry = (1.0 - t) * (1.0 - 3.0 * t) * slope * static_cast<double> (length);
    return ((to - from) * rise + carry) / static_cast<double> (length);
}

} // namespace kestrum
