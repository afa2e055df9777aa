#include "CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace kestrum::cli
{

CommandLine::CommandLine (const juce::StringArray& arguments, const juce::StringArray& flagNames)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        if (! argument.startsWith ("--"))
        {
            positional.add (argument);
            continue;
        }

        auto name = argument.substring (2);
        juce::String value;
        const bool inlineValue = name.contains ("=") && name.upToFirstOccurrenceOf ("=", false, false) != "set";
        if (name.startsWith ("set="))
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = "set";
        }
        else if (inlineValue)
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
        }
        else if (flagNames.contains (name))
        {
            flags.add (name);
            continue;
        }
        else
        {
            if (i + 1 >= arguments.size())
                throw UsageError { "--" + name + " needs a value" };
            value = arguments[++i];
        }

        inOrder.emplace_back (name, value);
        if (name == "set")
            sets.add (value);
        else
            values[name] = value;
    }
}

juce::String CommandLine::text (const juce::String& name, const juce::String& fallback) const
{
    const auto found = values.find (name);
    return found != values.end() ? found->second : fallback;
}

double CommandLine::number (const juce::String& name, double fallback, double minimum, double maximum) const
{
    if (! has (name))
        return fallback;

    const auto raw = text (name);
    char* end = nullptr;
    const auto value = std::strtod (raw.toRawUTF8(), &end);
    if (raw.isEmpty() || *end != '\0' || ! std::isfinite (value))
        throw UsageError { "--" + name + ": '" + raw + "' is not a number" };
    if (value < minimum || value > maximum)
        throw UsageError { "--" + name + ": " + raw + " is outside " + juce::String (minimum) + " to " + juce::String (maximum) };
    return value;
}

int CommandLine::integer (const juce::String& name, int fallback, int minimum, int maximum) const
{
    const auto value = number (name, fallback, minimum, maximum);
    if (value != std::floor (value))
        throw UsageError { "--" + name + ": '" + text (name) + "' is not a whole number" };
    return static_cast<int> (value);
}

void CommandLine::allowOnly (const juce::StringArray& allowed) const
{
    for (const auto& [name, value] : values)
        if (! allowed.contains (name))
            throw UsageError { "unknown option --" + name };
    for (const auto& flag : flags)
        if (! allowed.contains (flag))
            throw UsageError { "unknown option --" + flag };
    if (! sets.isEmpty() && ! allowed.contains ("set"))
        throw UsageError { "this command takes no --set" };
}

} // namespace kestrum::cli
