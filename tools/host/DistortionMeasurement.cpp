/*
 * Measures harmonic distortion by playing a sine through the processor at each level and reading
 * single frequencies out of the result. The buffer is processed in place, so the input tone
 * becomes the output that toneAmplitude() reads. Only the left channel is measured, though both
 * carry the sine.
 */
#include "DistortionMeasurement.h"

#include "Render.h"
#include "ToneAmplitude.h"

namespace kestrum::host
{

std::vector<DistortionPoint> measureDistortion (juce::AudioProcessor& processor, double sampleRate, int blockSize,
                                                double frequency, const std::vector<double>& levelsDb)
{
    std::vector<DistortionPoint> points;
    for (const auto levelDb : levelsDb)
    {
        // Each level from a freshly prepared processor, past the saturators'
        // fade-in; then one second, a whole number of cycles long.
        processor.prepareToPlay (sampleRate, blockSize);
        const int settle = static_cast<int> (0.5 * sampleRate);
        // At 1000 Hz and 48 kHz this gives 1000 cycles in 48000 samples. Below 1 Hz one full cycle
        // is still measured: 0.5 Hz takes 96000 samples.
        const int cycles = juce::jmax (1, static_cast<int> (frequency));
        const int measured = static_cast<int> (std::round (cycles * sampleRate / frequency));
        const double amplitude = juce::Decibels::decibelsToGain (levelDb, -400.0);

        juce::AudioBuffer<float> tone (2, settle + measured);
        const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                tone.setSample (ch, i, static_cast<float> (amplitude * std::sin (step * i)));
        processInBlocks (processor, tone, blockSize);

        const auto* out = tone.getReadPointer (0);
        const double fundamental = toneAmplitude (out, settle, measured, frequency, sampleRate);
        double harmonics = 0.0;
        int counted = 0;
        for (int k = 2; k <= 10 && k * frequency < 0.5 * sampleRate; ++k, ++counted)
            harmonics += std::pow (toneAmplitude (out, settle, measured, k * frequency, sampleRate), 2.0);
        // The floor keeps the logarithm finite: a silent output reads as -400 dB.
        const double outputDb = 20.0 * std::log10 (juce::jmax (fundamental, 1.0e-20));
        // A fundamental of 0.5 with harmonics summing to 0.000025 in squares gives 100 * 0.005 /
        // 0.5, or 1 %.
        points.push_back ({ levelDb, outputDb, outputDb - levelDb, fundamental > 0.0 ? 100.0 * std::sqrt (harmonics) / fundamental : 0.0,
                            counted });
    }
    processor.releaseResources();
    return points;
}

juce::String distortionTable (const std::vector<DistortionPoint>& points)
{
    juce::String table ("input dBFS,output dBFS,gain dB,THD %\n");
    for (const auto& p : points)
        table << juce::String (p.inputDb, 1) << "," << juce::String (p.outputDb, 2) << "," << juce::String (p.gainDb, 2) << ","
              << (p.harmonics > 0 ? juce::String (p.thdPercent, 3) : juce::String ("n/a")) << "\n";
    return table;
}

} // namespace kestrum::host
