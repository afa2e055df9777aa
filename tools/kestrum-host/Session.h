#pragma once

#include "CommandLine.h"
#include "Commands.h"

#include "tools/host/BundleLoader.h"
#include "tools/host/OutputFile.h"

namespace kestrum::cli
{

// What every command that runs audio shares: the bundle, the rate and block
// size, and a loaded instance with the command's state file and --set
// values applied.
struct Session
{
    juce::File bundle;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    static juce::File bundleFrom (const CommandLine& commandLine);

    // Loads the instance at `rate` (or --rate, or 48 kHz), then restores
    // `stateFile` if given (a state file or a VST3 preset, refusing anything
    // else), then applies the --set values in order.
    static Session open (const CommandLine& commandLine, const juce::File& stateFile = {}, double rate = 0.0);

    // Prepares for processing with equal input and output layouts of
    // `numChannels` (1 or 2) at the session's rate and block size.
    void prepare (int numChannels = 2);

    // Writes the component state, as hosts store it, to `file`; a name
    // ending in .vstpreset gets a VST3 preset file instead.
    void saveState (const juce::File& file);
};

// What a state written to `file` is: a VST3 preset by its name, else a
// state file.
inline host::FileKind stateKindFor (const juce::File& file)
{
    return file.hasFileExtension ("vstpreset") ? host::FileKind::preset : host::FileKind::state;
}

// One file a command writes, by the option that names it.
struct Output
{
    juce::String option; // "--out", "state save", ...
    juce::File file;
    host::FileKind kind;
};

// Refuses, before any work starts: an output that cannot be written, one
// that names an input or another output of the same run, and one that would
// replace a read-only file or a file of another kind (unless --force).
void checkOutputs (const CommandLine& commandLine, const std::vector<Output>& outputs,
                   const std::vector<std::pair<juce::String, juce::File>>& inputs = {});

} // namespace kestrum::cli
