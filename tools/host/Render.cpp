/*
 * Drives a processor offline, over a buffer in memory or as a stream from a source to a sink. Both
 * hand processBlock views into a larger buffer, so output overwrites input. Neither prepares or
 * resets the processor, so its state carries on from one call to the next.
 */
#include "Render.h"

namespace kestrum::host
{

void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        midi.clear();
        processor.processBlock (block, midi);
    }
}

juce::Result render (juce::AudioProcessor& processor, SignalSource& source, const RenderPlan& plan,
                     const RenderSink& sink, const std::function<void (double)>& progress)
{
    const int channels = source.numChannels();
    juce::AudioBuffer<float> block (channels, plan.blockSize);
    juce::MidiBuffer midi;
    const auto processFirst = [&] (int numSamples) {
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, 0, numSamples);
        midi.clear();
        processor.processBlock (view, midi);
    };

    // The pre-roll's output is dropped, and it counts towards neither the trim nor the progress.
    const int preRoll = plan.aligned ? plan.preRollSamples : 0;
    for (int done = 0; done < preRoll; done += plan.blockSize)
    {
        block.clear();
        processFirst (juce::jmin (plan.blockSize, preRoll - done));
    }

    const juce::int64 inputLength = source.length();
    const juce::int64 trim = plan.aligned ? plan.latency : 0;
    // Example with blocks of 512, latency 700 and input 1000: total is 1700. The first block is
    // skipped whole, the second skips 188 and passes on 324, then 512 and 164 follow, 1000 in all.
    const juce::int64 total = inputLength + trim;
    juce::int64 processed = 0;
    while (processed < total)
    {
        const auto numSamples = static_cast<int> (juce::jmin<juce::int64> (plan.blockSize, total - processed));
        // The buffer still holds the previous block's output, so it must be cleared before a short
        // or absent read.
        block.clear(); // past the input's end: silence that flushes the latency out
        const auto fromInput = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, inputLength - processed));
        if (fromInput > 0)
            source.read (block, fromInput);

        processFirst (numSamples);

        const auto skip = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, trim - processed));
        // A failing sink ends the render at once, and its result is returned unchanged.
        if (skip < numSamples)
            if (auto written = sink (block, skip, numSamples - skip); written.failed())
                return written;

        processed += numSamples;
        if (progress)
            progress (static_cast<double> (processed) / static_cast<double> (total));
    }
    return juce::Result::ok();
}

} // namespace kestrum::host
