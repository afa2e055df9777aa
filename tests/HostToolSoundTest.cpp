// What the README tells users of the sound beyond level and distortion,
// measured as they would measure it: through the host tool and the built
// bundle. Each figure is the design's (measured once, then kept); a change
// that moves one changes what users were told.

#include "TestSupport.h"

#include "tools/host/AudioFiles.h"

#include <cmath>
#include <optional>

namespace kestrum::test
{
namespace
{
    struct Point
    {
        double frequency;
        double db;
    };
    using Curve = std::vector<Point>;

    class HostToolSound : public testing::Test
    {
    protected:
        juce::File directory = juce::File::createTempFile ("kestrum-sound-test");
        void SetUp() override { directory.createDirectory(); }
        void TearDown() override { directory.deleteRecursively(); }

        static juce::StringArray withSettings (juce::StringArray arguments, const juce::StringArray& settings)
        {
            for (const auto& setting : settings)
                arguments.addArray ({ "--set", setting });
            return arguments;
        }

        // The stepped-sine response the tool measures, 48 points an octave.
        Curve response (const juce::StringArray& settings) const
        {
            const auto csv = directory.getChildFile ("response.csv");
            const auto run = runProcess (hostToolCommand (withSettings ({ "response", "--points-per-octave", "48", "--csv", csv.getFullPathName(), "--force" }, settings)));
            EXPECT_EQ (run.exitCode, 0) << run.output;
            Curve curve;
            auto lines = juce::StringArray::fromLines (csv.loadFileAsString().trim());
            lines.remove (0); // the header
            for (const auto& line : lines)
                curve.push_back ({ line.upToFirstOccurrenceOf (",", false, false).getDoubleValue(),
                                   line.fromFirstOccurrenceOf (",", false, false).getDoubleValue() });
            return curve;
        }

        // The response with these settings against the one at the defaults:
        // what the settings do, without the saturators' flat lift.
        Curve change (const juce::StringArray& settings) const
        {
            auto curve = response (settings);
            const auto flat = response ({});
            EXPECT_EQ (curve.size(), flat.size());
            for (size_t i = 0; i < std::min (curve.size(), flat.size()); ++i)
                curve[i].db -= flat[i].db;
            return curve;
        }

        // The gain at `frequency` of the tool's level table at -40 dBFS.
        double gainAtLowLevel (const juce::StringArray& settings) const
        {
            const auto run = runProcess (hostToolCommand (withSettings ({ "distortion", "--levels", "-40", "--frequency", "1000" }, settings)));
            EXPECT_EQ (run.exitCode, 0) << run.output;
            const auto row = juce::StringArray::fromLines (run.output.trim())[1];
            return juce::StringArray::fromTokens (row, ",", "")[2].getDoubleValue();
        }
    };

    double at (const Curve& curve, double frequency)
    {
        const auto nearest = std::min_element (curve.begin(), curve.end(), [frequency] (const Point& a, const Point& b) {
            return std::abs (std::log (a.frequency / frequency)) < std::abs (std::log (b.frequency / frequency));
        });
        return nearest->db;
    }

    // Where the curve first crosses `level` after index `from`, walking by
    // `step` (+1 up in frequency, -1 down), interpolated on a log axis.
    std::optional<double> crossing (const Curve& curve, double level, size_t from, int step)
    {
        for (auto i = static_cast<std::ptrdiff_t> (from); i + step >= 0 && i + step < static_cast<std::ptrdiff_t> (curve.size()); i += step)
        {
            const auto& a = curve[static_cast<size_t> (i)];
            const auto& b = curve[static_cast<size_t> (i + step)];
            if ((a.db - level) * (b.db - level) <= 0.0 && a.db != b.db)
            {
                const auto t = (level - a.db) / (b.db - a.db);
                return a.frequency * std::pow (b.frequency / a.frequency, t);
            }
        }
        return std::nullopt;
    }

    size_t peakIndex (const Curve& curve)
    {
        return static_cast<size_t> (std::max_element (curve.begin(), curve.end(), [] (const Point& a, const Point& b) { return a.db < b.db; })
                                    - curve.begin());
    }
} // namespace

// A 6 dB bell's width at half its gain in dB, in octaves, for Q amounts
// across the knob (its default is 3): the Q amount is this product's own
// scale, not the textbook Q, and users read widths from it. Wider gains
// widen it by under 1 %.
struct BellWidth
{
    const char* q;
    double octaves;
};

class BellWidths : public HostToolSound, public testing::WithParamInterface<BellWidth>
{
};

TEST_P (BellWidths, AtHalfGainInOctaves)
{
    const auto curve = change ({ "midbellfrequency=1000", "midbellgain=6", juce::String ("midbellbandwith=") + GetParam().q });
    ASSERT_FALSE (curve.empty());
    const auto peak = peakIndex (curve);
    EXPECT_NEAR (curve[peak].frequency, 1000.0, 1000.0 * 0.03);
    const auto half = curve[peak].db / 2.0;
    const auto below = crossing (curve, half, peak, -1);
    const auto above = crossing (curve, half, peak, +1);
    ASSERT_TRUE (below && above);
    EXPECT_NEAR (std::log2 (*above / *below), GetParam().octaves, 0.02);
}

INSTANTIATE_TEST_SUITE_P (HostToolSound, BellWidths, testing::Values (BellWidth { "1", 4.17 }, BellWidth { "3", 1.81 }, BellWidth { "10", 0.58 }),
                          [] (const auto& info) { return std::string ("Q") + info.param.q; });

// The tilt at its ends: two shelves that do not mirror each other, the
// cut always the deeper one, halfway between them near 720 Hz and 760 Hz.
TEST_F (HostToolSound, TheTiltsShelvesAtItsEnds)
{
    struct Tilt
    {
        const char* setting;
        double low, high, halfway;
    };
    for (const auto& tilt : { Tilt { "tiltgain=3", -3.50, 2.34, 721.0 }, Tilt { "tiltgain=-3", 2.34, -3.50, 761.0 } })
    {
        const auto curve = change ({ tilt.setting });
        ASSERT_FALSE (curve.empty());
        const auto low = at (curve, 30.0);
        const auto high = at (curve, 20000.0);
        EXPECT_NEAR (low, tilt.low, 0.02) << tilt.setting;
        EXPECT_NEAR (high, tilt.high, 0.02) << tilt.setting;
        const auto halfway = crossing (curve, (low + high) / 2.0, 0, +1);
        ASSERT_TRUE (halfway) << tilt.setting;
        EXPECT_NEAR (*halfway, tilt.halfway, 15.0) << tilt.setting;
    }
}

// Where the high- and low-pass are 3 dB down, against their settings.
struct Corner
{
    const char* setting;
    int direction; // +1 where the curve falls with frequency (low-pass)
    double minus3dbAt;
};

class Corners : public HostToolSound, public testing::WithParamInterface<Corner>
{
};

TEST_P (Corners, ThreeDecibelsDown)
{
    const auto curve = change ({ GetParam().setting });
    ASSERT_FALSE (curve.empty());
    const auto found = GetParam().direction > 0 ? crossing (curve, -3.0, 0, +1) : crossing (curve, -3.0, curve.size() - 1, -1);
    ASSERT_TRUE (found);
    EXPECT_NEAR (*found, GetParam().minus3dbAt, GetParam().minus3dbAt * 0.01);
}

INSTANTIATE_TEST_SUITE_P (HostToolSound, Corners, testing::Values (Corner { "highpasscutoff=100", -1, 92.6 }, Corner { "highpasscutoff=350", -1, 323.7 },
                                                            Corner { "lowpasscutoff=2000", +1, 2157.0 }, Corner { "lowpasscutoff=5000", +1, 5365.0 },
                                                            Corner { "lowpasscutoff=10000", +1, 10718.0 }),
                          [] (const auto& info) { return juce::String (info.param.setting).upToFirstOccurrenceOf ("=", false, false).toStdString()
                                                         + juce::String (info.param.setting).fromFirstOccurrenceOf ("=", false, false).toStdString(); });

// At the defaults (high-pass at 10 Hz, low-pass at 22 kHz) the ends of the
// audio band are already down against 1 kHz.
TEST_F (HostToolSound, AtTheDefaultsTheEndsOfTheBandAreDown)
{
    const auto curve = response ({});
    ASSERT_FALSE (curve.empty());
    EXPECT_NEAR (at (curve, 10.0) - at (curve, 1000.0), -2.27, 0.03);
    EXPECT_NEAR (at (curve, 22000.0) - at (curve, 1000.0), -2.44, 0.03);
}

// Bypassing a band or the tone section takes its saturation stage out too:
// the level steps down by the same amount.
TEST_F (HostToolSound, BypassingABandOrTheToneStepsTheLevelDown)
{
    const auto normal = gainAtLowLevel ({});
    for (const auto* bypass : { "lowbellBypass=on", "midbellBypass=on", "highbellBypass=on", "toneBypass=on" })
        EXPECT_NEAR (gainAtLowLevel ({ bypass }) - normal, -0.85, 0.03) << bypass;
}

// The clamp is asymmetric: a hot sine comes out with a DC offset.
TEST_F (HostToolSound, AHotSineGainsAnOffset)
{
    const auto out = directory.getChildFile ("hot.wav");
    const auto run = runProcess (hostToolCommand ({ "render", "--signal", "sine", "--frequency", "1000", "--amplitude", "1", "--seconds", "1",
                                                    "--set", "midbellfrequency=1000", "--set", "midbellgain=15", "--out", out.getFullPathName() }));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto reader = wavReaderFor (out);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    // The second half: the settled sine, 500 whole cycles.
    const int start = audio.getNumSamples() / 2;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        double sum = 0.0;
        for (int i = start; i < audio.getNumSamples(); ++i)
            sum += audio.getSample (channel, i);
        EXPECT_NEAR (sum / (audio.getNumSamples() - start), 0.029, 0.002) << "channel " << channel;
    }
}

} // namespace kestrum::test
