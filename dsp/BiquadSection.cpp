/*
 * Steps one sample through a temporary Biquad<double>, saving only the history because s1 and s2
 * are rebuilt from it.
 */
#include "BiquadSection.h"

#include "Biquad.h"

namespace kestrum
{

double BiquadSection::processSample (double x) noexcept
{
    Biquad<double> section ({ b0, b1, b2, a1, a2, x1, x2, y1, y2 });
    const double y = section.process (x);
    x1 = section.x1;
    x2 = section.x2;
    y1 = section.y1;
    y2 = section.y2;
    return y;
}

} // namespace kestrum
