/*
 * Scans the text against a decimal grammar before strtod() converts it, since strtod() alone would
 * also take hex, "inf" or just a leading number.
 */
#include "DecimalText.h"

#include <cmath>
#include <cstdlib>

namespace kestrum::host
{

bool parseDecimal (const juce::String& text, double& value)
{
    const auto t = text.trim();
    auto p = t.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (juce::CharacterFunctions::isDigit (*p))
        ++p, ++digits;
    if (*p == '.')
        for (++p; juce::CharacterFunctions::isDigit (*p); ++p)
            ++digits;
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (! juce::CharacterFunctions::isDigit (*p))
            return false;
        while (juce::CharacterFunctions::isDigit (*p))
            ++p;
    }
    if (! p.isEmpty())
        return false;

    // "1e999" passes the scan but overflows to infinity, so the result is false although value was
    // written.
    value = std::strtod (t.toRawUTF8(), nullptr);
    return std::isfinite (value);
}

} // namespace kestrum::host
