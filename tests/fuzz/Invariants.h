#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace kestrum::fuzz
{

// Stops the run with the reason: libFuzzer keeps the input that did it.
[[noreturn]] inline void violated (const char* what)
{
    std::cerr << "invariant violated: " << what << "\n";
    std::abort();
}

// Every parameter in its range and on its step: switches at 0 or 1, the
// continuous ones on the 0.01 grid above their minimum.
inline void checkParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const float normalised = parameter->getValue();
        if (! (normalised >= 0.0f && normalised <= 1.0f))
            violated ("a parameter outside its range");
        if (parameter->getNumSteps() == 2 && normalised != 0.0f && normalised != 1.0f)
            violated ("a switch between off and on");
        if (auto* continuous = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            // On the grid to within the rounding of the framework's own snap.
            const auto& range = continuous->range;
            const float value = continuous->get();
            const float nearest = range.start + range.interval * std::round ((value - range.start) / range.interval);
            if (value != range.end && std::abs (value - nearest) > 1.0e-5f * std::max (1.0f, std::abs (value)))
                violated ("a value off its step");
        }
    }
}

inline void checkFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                violated ("a non-finite output sample");
}

} // namespace kestrum::fuzz
