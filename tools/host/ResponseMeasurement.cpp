/*
 * Plays sine tones through a processor one by one and turns the level of each into decibels
 * relative to the input. Each tone is built whole in memory, processed in place and read back from
 * the left channel. The processor is not reset in between, so the settling stretch must also
 * outlast the previous tone's tail.
 */
#include "ResponseMeasurement.h"

#include "Render.h"
#include "ToneAmplitude.h"

#include <cmath>

namespace kestrum::host
{

std::vector<double> measurementFrequencies (const ResponseSettings& settings)
{
    const auto octaves = std::log2 (settings.highestFrequency / settings.lowestFrequency);
    // Rounding up keeps the spacing no wider than asked: the defaults span about 11.1 octaves,
    // giving 134 steps and 135 points. At least one step keeps the division below valid.
    const auto steps = juce::jmax (1, static_cast<int> (std::ceil (octaves * settings.pointsPerOctave)));
    std::vector<double> frequencies;
    for (int i = 0; i <= steps; ++i)
        frequencies.push_back (settings.lowestFrequency * std::pow (2.0, octaves * i / steps));
    return frequencies;
}

std::vector<ResponsePoint> measureResponse (juce::AudioProcessor& processor,
                                            double sampleRate,
                                            int blockSize,
                                            const ResponseSettings& settings,
                                            const std::function<void (double)>& progress)
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // Let the saturators' fade-in and drive settle before the first tone.
    juce::AudioBuffer<float> silence (2, static_cast<int> (settlingSeconds * sampleRate));
    silence.clear();
    processInBlocks (processor, silence, blockSize);

    std::vector<ResponsePoint> points;
    const auto frequencies = measurementFrequencies (settings);
    for (const auto frequency : frequencies)
    {
        // Settle for at least 0.15 s, then measure over at least 0.05 s of
        // whole cycles.
        const double period = sampleRate / frequency;
        const int settle = static_cast<int> (0.15 * sampleRate);
        // At 48 kHz, a 1000 Hz tone is measured over 50 cycles or 2400 samples; 10 Hz would get
        // one cycle, so the minimum of two applies, 9600 samples.
        const int cycles = juce::jmax (2, static_cast<int> (std::ceil (0.05 * frequency)));
        const int measured = static_cast<int> (std::round (cycles * period));
        const int total = settle + measured;

        juce::AudioBuffer<float> tone (2, total);
        const double step = 2.0 * pi * frequency / sampleRate;
        for (int i = 0; i < total; ++i)
        {
            const auto x = static_cast<float> (settings.amplitude * std::sin (step * i));
            tone.setSample (0, i, x);
            tone.setSample (1, i, x);
        }
        processInBlocks (processor, tone, blockSize);

        const double amplitude = toneAmplitude (tone.getReadPointer (0), settle, measured, frequency, sampleRate);
        // The floor keeps log10 away from zero: with the default amplitude, silence reads as -200
        // dB. An output of 0.005 for an input of 0.01 reads as about -6 dB.
        points.push_back ({ frequency, 20.0 * std::log10 (juce::jmax (amplitude, 1.0e-12) / settings.amplitude) });
        if (progress)
            progress (static_cast<double> (points.size()) / static_cast<double> (frequencies.size()));
    }
    return points;
}

} // namespace kestrum::host
