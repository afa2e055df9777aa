#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kestrum::host
{

// A file that appears complete or not at all. The bytes go to a hidden
// temporary beside the target, which replaces the target only on commit();
// a run that fails, throws or is interrupted by a signal leaves neither the
// temporary nor a partial target behind, and an existing target untouched.
class OutputFile
{
public:
    explicit OutputFile (const juce::File& target);
    ~OutputFile();

    // Whether `target` can be written, and if not, why: a directory, a
    // missing or unwritable folder, something that is not a regular file.
    // Commands check every output before they start processing.
    static juce::Result check (const juce::File& target);

    // Creates the temporary and returns a stream into it (owned by the
    // caller, who must destroy it before commit()), or null with `error` set.
    std::unique_ptr<juce::FileOutputStream> open (juce::String& error);

    // Moves the finished temporary over the target.
    juce::Result commit();

    // The whole cycle for bytes already in memory.
    static juce::Result write (const juce::File& target, const void* data, size_t numBytes);

    // Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT that remove
    // every open temporary, then end the process by the same signal.
    static void removeUnfinishedOnSignals();

    const juce::File target;

private:
    juce::File temporary;
    int slot = -1;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

} // namespace kestrum::host
