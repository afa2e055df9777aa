#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace kestrum::cli
{

// A usage or input problem: reported as one line, exit status 2.
struct UsageError
{
    juce::String message;
};

// One option a command takes: a flag (--json) or an option with a value
// (--out FILE, also written --out=FILE); `repeats` lets it appear more than
// once (--set, the snapshot's mouse and key actions).
struct OptionSpec
{
    const char* name;
    bool takesValue = true;
    bool repeats = false;
};

// Positional words and options of one command line, checked against the
// options the command takes: an option it does not know is named as
// unknown, wherever it stands.
class CommandLine
{
public:
    CommandLine (const juce::StringArray& arguments, const std::vector<OptionSpec>& known, const juce::String& command);

    const juce::StringArray& words() const { return positional; }
    bool hasFlag (const juce::String& name) const { return flags.contains (name); }
    bool has (const juce::String& name) const { return values.count (name) > 0; }
    juce::StringArray all (const juce::String& name) const;

    // Every value-taking option with its value, in the order given.
    const std::vector<std::pair<juce::String, juce::String>>& ordered() const { return inOrder; }

    juce::String text (const juce::String& name, const juce::String& fallback = {}) const;
    double number (const juce::String& name, double fallback, double minimum, double maximum) const;
    int integer (const juce::String& name, int fallback, int minimum, int maximum) const;

    // A file named by an option or word, relative to the working directory.
    juce::File file (const juce::String& name) const;
    static juce::File fileFromText (const juce::String& path);

    // Throws when more than one of `names` is given.
    void refuseTogether (const juce::StringArray& names, const juce::String& why = {}) const;

private:
    juce::StringArray positional, flags;
    std::map<juce::String, juce::String> values;
    std::vector<std::pair<juce::String, juce::String>> inOrder;
};

} // namespace kestrum::cli
