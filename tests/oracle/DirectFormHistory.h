#pragma once

#include "ReferenceDesigns.h"

namespace kestrum::oracle
{

// One channel's direct-form-I history for one section: the last two inputs
// and outputs. The coefficients are the filter's, shared by its channels.
struct DirectFormHistory
{
    double previousInput = 0.0, olderInput = 0.0;
    double previousOutput = 0.0, olderOutput = 0.0;

    double filter (const SectionCoefficients& c, double x) noexcept
    {
        const double y = c.b0 * x + c.b1 * previousInput + c.b2 * olderInput - c.a1 * previousOutput - c.a2 * olderOutput;
        olderInput = previousInput;
        previousInput = x;
        olderOutput = previousOutput;
        previousOutput = y;
        return y;
    }
};

} // namespace kestrum::oracle
