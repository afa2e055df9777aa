#pragma once

#include <juce_core/juce_core.h>

namespace kestrum::host
{

// A number as people type it on a command line and as the plug-in reads it:
// decimal, with an optional sign, fraction and exponent. Hex, "inf", "nan"
// and trailing text are not numbers.
bool parseDecimal (const juce::String& text, double& value);

} // namespace kestrum::host
