#include "Commands.h"
#include "Session.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/ProgressLine.h"
#include "tools/host/Render.h"

#include <iostream>

namespace kestrum::cli
{
namespace
{
    const juce::StringArray signalOptions { "signal", "frequency", "amplitude", "seed", "seconds", "samples" };

    std::unique_ptr<host::SignalSource> inputFor (const CommandLine& commandLine)
    {
        if (commandLine.has ("in"))
        {
            for (const auto& option : signalOptions)
                commandLine.refuseTogether ({ "in", option }, "the input file is the signal");
            juce::String error;
            auto wav = host::openWav (commandLine.file ("in"), error);
            if (wav == nullptr)
                throw RuntimeError { error };
            if (commandLine.has ("rate") && commandLine.number ("rate", 0, host::lowestRate, host::highestRate) != wav->sampleRate())
                throw UsageError { "--rate differs from the input file's rate of " + juce::String (wav->sampleRate()) + " Hz" };
            return wav;
        }

        const auto rate = commandLine.number ("rate", 48000.0, host::lowestRate, host::highestRate);
        host::SignalSpec spec;
        spec.kind = commandLine.text ("signal", "sine");
        if (! host::isKnownSignal (spec.kind))
            throw UsageError { "--signal: '" + spec.kind + "' is not sine, noise, impulse or silence" };
        spec.frequency = commandLine.number ("frequency", 1000.0, 0.0, rate / 2.0);
        spec.amplitude = commandLine.number ("amplitude", 0.5, 0.0, 1000.0);
        spec.seed = commandLine.integer ("seed", 1, 0, std::numeric_limits<int>::max());

        commandLine.refuseTogether ({ "samples", "seconds" });
        const auto numSamples = commandLine.has ("samples")
                                  ? static_cast<juce::int64> (commandLine.integer ("samples", 0, 0, 1000000000))
                                  : static_cast<juce::int64> (std::llround (commandLine.number ("seconds", 1.0, 0.0, 3600.0) * rate));
        return host::generatedSignal (spec, rate, numSamples);
    }
} // namespace

int renderWith (const CommandLine& commandLine, const juce::File& stateToLoad)
{
    if (! commandLine.has ("out"))
        throw UsageError { "render needs --out FILE" };
    const auto output = commandLine.file ("out");
    std::vector<Output> outputs { { "--out", output, host::FileKind::wav } };
    if (commandLine.has ("save"))
        outputs.push_back ({ "--save", commandLine.file ("save"), stateKindFor (commandLine.file ("save")) });
    std::vector<std::pair<juce::String, juce::File>> inputs;
    if (commandLine.has ("in"))
        inputs.emplace_back ("--in", commandLine.file ("in"));
    if (stateToLoad != juce::File())
        inputs.emplace_back (commandLine.has ("load") ? "--load" : "the state file", stateToLoad);
    checkOutputs (commandLine, outputs, inputs);

    auto input = inputFor (commandLine);
    auto session = Session::open (commandLine, stateToLoad, input->sampleRate());
    session.prepare (input->numChannels());

    host::RenderPlan plan;
    plan.blockSize = session.blockSize;
    plan.aligned = ! commandLine.hasFlag ("raw");
    plan.latency = host::componentLatency (*session.instance);
    plan.preRollSamples = static_cast<int> (std::ceil (host::settlingSeconds * session.sampleRate));

    host::WavOutput wav (output, session.sampleRate, input->numChannels());
    if (const auto opened = wav.open(); opened.failed())
        throw RuntimeError { opened.getErrorMessage() };

    host::ProgressLine progress ("rendering", static_cast<double> (input->length()) > 5.0 * session.sampleRate);
    const auto rendered = host::render (*session.instance, *input, plan,
                                        [&] (const juce::AudioBuffer<float>& audio, int start, int numSamples) {
                                            return wav.write (audio, start, numSamples);
                                        },
                                        [&] (double done) { progress.update (done); });
    progress.clear();
    if (rendered.failed())
        throw RuntimeError { rendered.getErrorMessage() };

    if (commandLine.has ("save"))
        session.saveState (commandLine.file ("save"));
    session.instance->releaseResources();

    if (const auto finished = wav.finish(); finished.failed())
        throw RuntimeError { finished.getErrorMessage() };

    std::cout << "rendered " << input->length() << " samples at " << session.sampleRate << " Hz ("
              << (input->numChannels() == 1 ? "mono" : "stereo") << (plan.aligned ? ", aligned to the input" : ", raw")
              << ") to " << output.getFullPathName() << "\n";
    return 0;
}

int runRender (const CommandLine& commandLine)
{
    if (commandLine.words().size() > 0)
        throw UsageError { "render takes no word '" + commandLine.words()[0] + "'" };
    return renderWith (commandLine, commandLine.has ("load") ? commandLine.file ("load") : juce::File());
}

} // namespace kestrum::cli
