#include "Commands.h"
#include "Session.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/Render.h"

#include <iostream>

namespace kestrum::cli
{
namespace
{
    juce::AudioBuffer<float> inputFor (const CommandLine& commandLine, Session& session)
    {
        if (commandLine.has ("in"))
        {
            if (commandLine.has ("signal"))
                throw UsageError { "give either --in or --signal, not both" };
            juce::String error;
            auto loaded = host::readWav (juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("in")), error);
            if (! loaded)
                throw RuntimeError { error };
            if (commandLine.has ("rate") && commandLine.number ("rate", 0, 8000, 384000) != loaded->sampleRate)
                throw UsageError { "--rate differs from the input file's rate of " + juce::String (loaded->sampleRate) + " Hz" };
            session.sampleRate = loaded->sampleRate;
            return std::move (loaded->audio);
        }

        host::SignalSpec spec;
        spec.kind = commandLine.text ("signal", "sine");
        if (! host::isKnownSignal (spec.kind))
            throw UsageError { "--signal: '" + spec.kind + "' is not sine, noise, impulse or silence" };
        spec.frequency = commandLine.number ("frequency", 1000.0, 0.0, session.sampleRate / 2.0);
        spec.amplitude = commandLine.number ("amplitude", 0.5, 0.0, 1000.0);
        spec.seed = commandLine.integer ("seed", 1, 0, std::numeric_limits<int>::max());

        if (commandLine.has ("samples") && commandLine.has ("seconds"))
            throw UsageError { "give either --samples or --seconds, not both" };
        const auto numSamples = commandLine.has ("samples")
                                  ? commandLine.integer ("samples", 0, 0, 100000000)
                                  : static_cast<int> (std::lround (commandLine.number ("seconds", 1.0, 0.0, 600.0) * session.sampleRate));
        return host::generateSignal (spec, session.sampleRate, numSamples);
    }
} // namespace

const juce::StringArray renderOptions { "plugin", "rate", "block", "set", "in", "signal", "frequency", "amplitude",
                                        "seed", "samples", "seconds", "out", "load", "save" };

int renderWith (const CommandLine& commandLine, const juce::File& stateToLoad)
{
    if (! commandLine.has ("out"))
        throw UsageError { "render needs --out FILE" };
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("out"));

    auto session = Session::open (commandLine, stateToLoad);
    auto audio = inputFor (commandLine, session);

    session.prepare();
    host::processInBlocks (*session.instance, audio, session.blockSize);

    if (commandLine.has ("save"))
        session.saveState (juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("save")));
    session.instance->releaseResources();

    const auto result = host::writeFloatWav (output, audio, session.sampleRate);
    if (result.failed())
        throw RuntimeError { result.getErrorMessage() };

    std::cout << "rendered " << audio.getNumSamples() << " samples at " << session.sampleRate << " Hz to "
              << output.getFullPathName() << "\n";
    return 0;
}

int runRender (const CommandLine& commandLine)
{
    commandLine.allowOnly (renderOptions);
    if (commandLine.words().size() > 1)
        throw UsageError { "render takes no word '" + commandLine.words()[1] + "'" };

    juce::File stateToLoad;
    if (commandLine.has ("load"))
        stateToLoad = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("load"));
    return renderWith (commandLine, stateToLoad);
}

} // namespace kestrum::cli
