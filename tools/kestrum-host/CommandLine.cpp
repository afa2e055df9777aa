/*
 * Splits a command's arguments into plain words, flags and options with values, then hands them
 * out as text, numbers or files. The constructor does all the parsing and throws a UsageError at
 * the first bad argument, so an object that exists has matched its option list. Values are stored
 * twice: by name for single lookups, and in sequence for options whose order or repetition counts.
 * Ranges are checked later, when a command asks for a number.
 */
#include "CommandLine.h"

#include "tools/host/DecimalText.h"

#include <cmath>
#include <cstdlib>

namespace kestrum::cli
{

CommandLine::CommandLine (const juce::StringArray& arguments, const std::vector<OptionSpec>& known, const juce::String& command)
{
    const auto find = [&] (const juce::String& name) -> const OptionSpec* {
        for (const auto& spec : known)
            if (name == spec.name)
                return &spec;
        return nullptr;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // A lone "-" counts as a word, not as an option.
        if (! argument.startsWith ("-") || argument == "-")
        {
            positional.add (argument);
            continue;
        }

        const auto body = argument.trimCharactersAtStart ("-");
        const auto name = body.upToFirstOccurrenceOf ("=", false, false);
        const bool inlineValue = body.containsChar ('=');
        // Options with a single dash are not looked up, so "-json" is reported as unknown.
        const auto* spec = argument.startsWith ("--") ? find (name) : nullptr;
        if (spec == nullptr)
            throw UsageError { "unknown option " + argument.upToFirstOccurrenceOf ("=", false, false) + " for "
                               + command + " (see 'kestrum-host help " + command + "')" };

        if (! spec->takesValue)
        {
            if (inlineValue)
                throw UsageError { "--" + name + " takes no value" };
            // Giving a flag twice is harmless, unlike an option with a value.
            flags.addIfNotAlreadyThere (name);
            continue;
        }

        // The next argument is taken whatever it starts with, so "--levels -40,-20" works although
        // the value begins with a dash.
        juce::String value;
        if (inlineValue)
            value = body.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            throw UsageError { "--" + name + " needs a value" };

        if (! spec->repeats && has (name))
            throw UsageError { "--" + name + " is given twice" };
        // For a repeated option the last value wins here, while inOrder keeps them all for all()
        // and ordered().
        values[name] = value;
        inOrder.emplace_back (name, value);
    }
}

juce::StringArray CommandLine::all (const juce::String& name) const
{
    juce::StringArray result;
    for (const auto& [option, value] : inOrder)
        if (option == name)
            result.add (value);
    return result;
}

juce::String CommandLine::text (const juce::String& name, const juce::String& fallback) const
{
    const auto found = values.find (name);
    return found != values.end() ? found->second : fallback;
}

double CommandLine::number (const juce::String& name, double fallback, double minimum, double maximum) const
{
    // The fallback is returned as it is, without the range check.
    if (! has (name))
        return fallback;

    const auto raw = text (name);
    double value = 0.0;
    if (! host::parseDecimal (raw, value))
        throw UsageError { "--" + name + ": '" + raw + "' is not a number" };
    if (value < minimum || value > maximum)
        throw UsageError { "--" + name + ": " + raw + " is outside " + juce::String (minimum) + " to " + juce::String (maximum) };
    return value;
}

int CommandLine::integer (const juce::String& name, int fallback, int minimum, int maximum) const
{
    // Parsing and limits come from number(). As both limits are ints, a given value that passes
    // fits the cast below: 2.0 is accepted as 2, and 2.5 is refused.
    const auto value = number (name, fallback, minimum, maximum);
    if (value != std::floor (value))
        throw UsageError { "--" + name + ": '" + text (name) + "' is not a whole number" };
    return static_cast<int> (value);
}

juce::File CommandLine::fileFromText (const juce::String& path)
{
    // An absolute path is kept as it is; getChildFile resolves just relative ones.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::File CommandLine::file (const juce::String& name) const
{
    return fileFromText (text (name));
}

void CommandLine::refuseTogether (const juce::StringArray& names, const juce::String& why) const
{
    juce::StringArray given;
    // Values and flags are stored apart, so both are asked; the names may mix the two kinds.
    for (const auto& name : names)
        if (has (name) || hasFlag (name))
            given.add ("--" + name);
    if (given.size() > 1)
        throw UsageError { given.joinIntoString (" and ") + " do not go together" + (why.isNotEmpty() ? ": " + why : juce::String()) };
}

} // namespace kestrum::cli
