#pragma once

#include "processor/GainProcessor.h"
#include "tools/host/BundleLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kestrum::test
{

inline juce::File builtBundle() { return juce::File (KESTRUM_TEST_BUNDLE); }
inline juce::File hostTool() { return juce::File (KESTRUM_TEST_HOST_TOOL); }

// The host tool's command line, given the built bundle unless told not to.
inline juce::StringArray hostToolCommand (juce::StringArray arguments, bool withBundle = true)
{
    if (withBundle)
        arguments.insert (0, "--plugin=" + builtBundle().getFullPathName());
    arguments.insert (0, hostTool().getFullPathName());
    return arguments;
}

inline std::unique_ptr<juce::AudioFormatReader> wavReaderFor (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

// Loads the built bundle through the framework's VST3 hosting; fails the
// test when it does not load.
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto instance = host::loadBundle (builtBundle(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Reads a WAV file whole; an unreadable file gives a buffer of no channels.
inline juce::AudioBuffer<float> readWavFile (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (wavReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

struct ProcessRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

// Runs a command to its end, as a user at a shell would. A command still
// running after a minute is killed (reading its output would otherwise wait
// for it for ever) and reported with exit code -1.
inline ProcessRun runProcess (const juce::StringArray& command)
{
    juce::ChildProcess process;
    ProcessRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    juce::WaitableEvent finished;
    std::atomic<bool> killed { false };
    std::thread watchdog ([&] {
        if (! finished.wait (60000))
        {
            killed = true;
            process.kill();
        }
    });
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    finished.signal();
    watchdog.join();
    run.exitCode = killed ? -1 : static_cast<int> (process.getExitCode());
    return run;
}

// Counts what the processor tells the host about parameter changes.
struct HostNotifications final : juce::AudioProcessorListener
{
    explicit HostNotifications (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostNotifications() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::vector<std::pair<int, float>> changes;
};

inline juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
    {
        const auto byte = static_cast<uint8_t> (v);
        block.append (&byte, 1);
    }
    return block;
}

} // namespace kestrum::test
