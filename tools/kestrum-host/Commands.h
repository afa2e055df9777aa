#pragma once

#include "CommandLine.h"

namespace kestrum::cli
{

// Each command returns the process exit status; failures throw a UsageError
// (bad input) or a RuntimeError (the plug-in or a file let us down).
struct RuntimeError
{
    juce::String message;
};

int runInfo (const CommandLine& commandLine);
int runRender (const CommandLine& commandLine);
int runState (const CommandLine& commandLine);
int runResponse (const CommandLine& commandLine);
int runSnapshot (const CommandLine& commandLine);

// Shared by render and state load: the options a render takes, and the
// render itself, after restoring `stateToLoad` when it is given.
extern const juce::StringArray renderOptions;
int renderWith (const CommandLine& commandLine, const juce::File& stateToLoad);

} // namespace kestrum::cli
