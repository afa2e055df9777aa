#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>
#include <optional>

namespace kestrum::cli
{

// A usage or input problem: reported as one line, exit status 2.
struct UsageError
{
    juce::String message;
};

// Positional words and --options of one command line. Options take a value
// unless listed as flags; --set may repeat.
class CommandLine
{
public:
    CommandLine (const juce::StringArray& arguments, const juce::StringArray& flagNames);

    const juce::StringArray& words() const { return positional; }
    bool hasFlag (const juce::String& name) const { return flags.contains (name); }
    bool has (const juce::String& name) const { return values.count (name) > 0; }
    const juce::StringArray& settings() const { return sets; }

    // Every option with its value, in the order given (repeats included).
    const std::vector<std::pair<juce::String, juce::String>>& ordered() const { return inOrder; }

    juce::String text (const juce::String& name, const juce::String& fallback = {}) const;
    double number (const juce::String& name, double fallback, double minimum, double maximum) const;
    int integer (const juce::String& name, int fallback, int minimum, int maximum) const;

    // Throws a UsageError naming the first option that `allowed` lacks.
    void allowOnly (const juce::StringArray& allowed) const;

private:
    juce::StringArray positional, flags, sets;
    std::map<juce::String, juce::String> values;
    std::vector<std::pair<juce::String, juce::String>> inOrder;
};

} // namespace kestrum::cli
