// What a host hears from the built bundle is what the processor's classes
// produce directly.

#include "ReferenceSettings.h"
#include "TestSupport.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/Render.h"
#include "tools/host/ResponseMeasurement.h"

namespace kestrum::test
{
namespace
{
    // The direct side takes the plain number s.value through the parameter's own range, while the
    // hosted side parses s.text, so both fields of a reference setting must mean the same value.
    void applyDirectly (GainProcessor& processor)
    {
        for (const auto& s : referenceSettings)
        {
            for (auto* parameter : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged->getParameterID() == s.id)
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (s.value));
        }
    }
} // namespace

class HostedSound : public testing::TestWithParam<const char*> {};

TEST_P (HostedSound, MatchesTheProcessorDirectly)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    // Both runs start from copies of this one input, because processing overwrites the buffer. At
    // 9600 samples it is 37 and a half blocks of 256, not a whole number.
    const auto input = host::generateSignal ({ GetParam(), 440.0, 0.4, 21 }, rate, 9600);

    auto instance = loadBuiltBundle (rate, block);
    ASSERT_NE (instance, nullptr);
    for (const auto& s : referenceSettings)
        ASSERT_TRUE (host::setParameterFromText (*instance, s.id, s.text));
    // Settings go in before preparing, in the same order as for the direct processor below. If one
    // side ramped from its defaults, the exact comparison would fail.
    instance->prepareToPlay (rate, block);
    auto hosted = input;
    host::processInBlocks (*instance, hosted, block);

    GainProcessor processor;
    applyDirectly (processor);
    processor.prepareToPlay (rate, block);
    auto direct = input;
    host::processInBlocks (processor, direct, block);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (hosted.getSample (ch, i), direct.getSample (ch, i)) << ch << " " << i;
    // Two silent outputs would match as well, so the second half of the left channel must carry a
    // signal.
    EXPECT_GT (hosted.getRMSLevel (0, 4800, 4800), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Signals, HostedSound, testing::Values ("sine", "noise"));

TEST (HostedSound, ResponseShowsTheBellWhereItWasSet)
{
    host::ResponseSettings settings;
    settings.lowestFrequency = 250.0;
    settings.highestFrequency = 4000.0;
    settings.pointsPerOctave = 2;
    settings.amplitude = 0.0005; // the saturators after the bell compress a louder signal slightly

    // Each measurement loads a new instance, so neither settings nor filter state pass from the
    // flat run to the bell run.
    const auto measure = [&] (std::initializer_list<std::pair<const char*, const char*>> values) {
        auto instance = loadBuiltBundle (48000.0, 512);
        for (const auto& [id, text] : values)
            EXPECT_TRUE (host::setParameterFromText (*instance, id, text));
        instance->prepareToPlay (48000.0, 512);
        return host::measureResponse (*instance, 48000.0, 512, settings);
    };

    const auto flat = measure ({});
    const auto bell = measure ({ { "midbellfrequency", "1000" }, { "midbellgain", "12" } });
    // From 250 to 4000 Hz is four octaves; two points in each plus the starting point make nine.
    // Index 4 is therefore two octaves up, at 1000 Hz.
    ASSERT_EQ (bell.size(), 9u);

    // The saturators colour both alike; the difference is the bell alone,
    // 12 dB at its centre and less on either side.
    EXPECT_NEAR (bell[4].frequency, 1000.0, 1.0e-9);
    EXPECT_NEAR (bell[4].magnitudeDb - flat[4].magnitudeDb, 12.0, 0.05);
    for (size_t i = 0; i < bell.size(); ++i)
        EXPECT_LT (bell[i].magnitudeDb - flat[i].magnitudeDb, 12.05) << bell[i].frequency;
    // A plain 12 dB boost over the whole band would pass the checks above. Two octaves below the
    // centre the bell must have lost more than half its gain in dB.
    EXPECT_LT (bell[0].magnitudeDb - flat[0].magnitudeDb, 6.0);
}

} // namespace kestrum::test
