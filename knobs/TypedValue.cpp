#include "TypedValue.h"

#include <cmath>
#include <cstdlib>

namespace kestrum
{
namespace
{
    // The length of the decimal number at the start of `text` (sign,
    // digits, fraction, exponent), 0 when there is none.
    int numberLength (const juce::String& text)
    {
        auto p = text.getCharPointer();
        const auto start = p;
        if (*p == '+' || *p == '-')
            ++p;
        int digits = 0;
        for (; juce::CharacterFunctions::isDigit (*p); ++p)
            ++digits;
        if (*p == '.')
            for (++p; juce::CharacterFunctions::isDigit (*p); ++p)
                ++digits;
        if (digits == 0)
            return 0;

        if (*p == 'e' || *p == 'E')
        {
            auto exponent = p + 1;
            if (*exponent == '+' || *exponent == '-')
                ++exponent;
            if (juce::CharacterFunctions::isDigit (*exponent))
            {
                p = exponent;
                while (juce::CharacterFunctions::isDigit (*p))
                    ++p;
            }
        }
        return static_cast<int> (p - start);
    }
} // namespace

std::optional<double> parseTypedValue (const juce::String& text, const juce::String& unit)
{
    // A minus sign as typeset (U+2212, as manuals and this product's own
    // documents print it, and pasted from them) is a minus.
    const auto trimmed = text.trim().replaceCharacter (static_cast<juce::juce_wchar> (0x2212), '-');
    const auto length = numberLength (trimmed);
    if (length == 0)
        return std::nullopt;

    double value = std::strtod (trimmed.substring (0, length).toRawUTF8(), nullptr);
    const auto suffix = trimmed.substring (length).trim().toLowerCase();
    const auto wanted = unit.toLowerCase();

    const bool ownUnit = suffix.isEmpty() || (wanted.isNotEmpty() && suffix == wanted);
    const bool kilohertz = wanted == "hz" && (suffix == "k" || suffix == "khz");
    if (! ownUnit && ! kilohertz)
        return std::nullopt;
    if (kilohertz)
        value *= 1000.0;

    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

} // namespace kestrum
