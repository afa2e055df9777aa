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

struct CommandSpec
{
    const char* name;
    const char* synopsis;    // the usage lines, without the program name
    const char* description; // what `help COMMAND` adds
    std::vector<OptionSpec> options;
    int (*run) (const CommandLine&);
};

// Every command the tool has, with the options each takes; the parser, the
// usage text and `help COMMAND` all read this one table.
const std::vector<CommandSpec>& commandTable();
const CommandSpec* findCommand (const juce::String& name);

int runInfo (const CommandLine& commandLine);
int runRender (const CommandLine& commandLine);
int runState (const CommandLine& commandLine);
int runResponse (const CommandLine& commandLine);
int runDistortion (const CommandLine& commandLine);
int runSnapshot (const CommandLine& commandLine);

// Shared by render and state load: the render itself, after restoring
// `stateToLoad` when it is given.
int renderWith (const CommandLine& commandLine, const juce::File& stateToLoad);

} // namespace kestrum::cli
