// What a user hears when a switch moves during playback, and how long the
// output rings after the input stops: the built module in a host of our own,
// with parameter changes landing at chosen samples of the stream.

#include "RawVst3Host.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <string>

namespace kestrum::raw
{
namespace
{
    constexpr double twoPi = 6.283185307179586;

    struct Change
    {
        int64 at;          // sample of the stream
        const char* title; // the parameter's title as the controller gives it
        double plain;      // in the parameter's own units (switches 0 or 1)
    };

    // The normalised value of a plain one, as the controller reads its text.
    Vst::ParamValue normalised (Instance& instance, Vst::ParamID id, double plain)
    {
        const auto text = std::to_string (plain);
        Vst::String128 wide {};
        for (size_t i = 0; i < text.size() && i < 127; ++i)
            wide[i] = static_cast<Vst::TChar> (text[i]);
        Vst::ParamValue value = -1.0;
        EXPECT_EQ (instance.controller->getParamValueByString (id, wide, value), kResultOk) << text;
        return value;
    }

    // Plays `length` samples of `signal` through a fresh instance in blocks
    // of `blockSize`; each change arrives in the block holding its sample, at
    // that sample's offset. Returns the left output channel.
    std::vector<float> play (double rate, int32 blockSize, int64 length, const std::function<double (double seconds)>& signal,
                             const std::vector<Change>& changes)
    {
        Instance instance;
        EXPECT_EQ (instance.activate (rate, blockSize), kResultOk);
        std::vector<float> output;
        output.reserve (static_cast<size_t> (length));
        for (int64 start = 0; start < length; start += blockSize)
        {
            const auto numSamples = static_cast<int32> (std::min<int64> (blockSize, length - start));
            Block block (2, 2, numSamples);
            for (auto& channel : block.inputSamples)
                for (int32 i = 0; i < numSamples; ++i)
                    channel[static_cast<size_t> (i)] = static_cast<float> (signal (static_cast<double> (start + i) / rate));

            ParameterChanges queues;
            for (const auto& change : changes)
                if (change.at >= start && change.at < start + numSamples)
                {
                    const auto id = instance.parameterIds.at (change.title);
                    queues.add (id, { { static_cast<int32> (change.at - start), normalised (instance, id, change.plain) } });
                }
            block.data.inputParameterChanges = &queues;
            EXPECT_EQ (instance.processor->process (block.data), kResultOk);
            output.insert (output.end(), block.outputSamples[0].begin(), block.outputSamples[0].end());
        }
        return output;
    }

    // The content above 6 kHz: four second-order high-pass sections at 6 kHz
    // (the 100 Hz tone falls by more than 250 dB).
    std::vector<double> above6kHz (const std::vector<float>& x, double rate)
    {
        const double w = twoPi * 6000.0 / rate, alpha = std::sin (w) / (2.0 * 0.7071), c = std::cos (w);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        std::vector<double> y (x.begin(), x.end());
        for (int section = 0; section < 4; ++section)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (auto& v : y)
            {
                const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1, x1 = v, y2 = y1, y1 = out, v = out;
            }
        }
        return y;
    }

    // The loudest 10 ms of `y` in [from, to), as RMS.
    double loudestWindow (const std::vector<double>& y, int64 from, int64 to, double rate)
    {
        const auto window = static_cast<int64> (0.01 * rate);
        double loudest = 0.0;
        for (int64 start = std::max<int64> (from, 0); start + window <= std::min<int64> (to, static_cast<int64> (y.size())); start += window / 4)
        {
            double sum = 0.0;
            for (int64 i = start; i < start + window; ++i)
                sum += y[static_cast<size_t> (i)] * y[static_cast<size_t> (i)];
            loudest = std::max (loudest, std::sqrt (sum / static_cast<double> (window)));
        }
        return loudest;
    }

    double tone100Hz (double t) { return 0.25 * std::sin (twoPi * 100.0 * t); }

    struct SwitchCase
    {
        const char* name;
        std::vector<Change> settings; // from the first sample
        std::vector<Change> flips;    // the user's switching
    };

    constexpr double rate = 48000.0;
    constexpr int32 blockSize = 512;
    constexpr int64 switchAt = 96000 + 300; // two seconds in, 300 samples into a block
    constexpr int64 nextBlock = switchAt + blockSize; // the block after, with the fade under way

    const std::vector<Change> boostedLowBand { { 0, "Low Filter Frequency", 100.0 }, { 0, "Low EQ Gain", 12.0 } };
    const std::vector<Change> flatLowBand { { 0, "Low Filter Frequency", 100.0 }, { 0, "Low EQ Gain", 0.0 } };
    const std::vector<Change> toneSection { { 0, "Tilt EQ Slope", 3.0 }, { 0, "Highpass Frequency", 200.0 } };

    std::vector<Change> with (std::vector<Change> settings, Change extra)
    {
        settings.push_back (extra);
        return settings;
    }

    const SwitchCase switchCases[] = {
        { "BandOn", with (boostedLowBand, { 0, "Low Band Bypass", 1 }), { { switchAt, "Low Band Bypass", 0 } } },
        { "BandOff", boostedLowBand, { { switchAt, "Low Band Bypass", 1 } } },
        { "FlatBandOff", flatLowBand, { { switchAt, "Low Band Bypass", 1 } } },
        { "FlatBandOn", with (flatLowBand, { 0, "Low Band Bypass", 1 }), { { switchAt, "Low Band Bypass", 0 } } },
        { "ToneOff", toneSection, { { switchAt, "Tone Control Bypass", 1 } } },
        { "ToneOn", with (toneSection, { 0, "Tone Control Bypass", 1 }), { { switchAt, "Tone Control Bypass", 0 } } },
        { "HostBypassOn", boostedLowBand, { { switchAt, "Bypass", 1 } } },
        { "HostBypassOff", with (boostedLowBand, { 0, "Bypass", 1 }), { { switchAt, "Bypass", 0 } } },
        { "GainStageOn", {}, { { switchAt, "-15 Gain stage", 1 } } },
        { "GainStageOff", { { 0, "-15 Gain stage", 1 } }, { { switchAt, "-15 Gain stage", 0 } } },
        // Changed minds: switched back while the first fade is under way.
        { "BandOffAndBack", boostedLowBand, { { switchAt, "Low Band Bypass", 1 }, { nextBlock, "Low Band Bypass", 0 } } },
        { "ToneOffAndBack", toneSection, { { switchAt, "Tone Control Bypass", 1 }, { nextBlock, "Tone Control Bypass", 0 } } },
        { "HostBypassOnAndBack", boostedLowBand, { { switchAt, "Bypass", 1 }, { nextBlock, "Bypass", 0 } } },
        { "GainStageOnAndBack", {}, { { switchAt, "-15 Gain stage", 1 }, { nextBlock, "-15 Gain stage", 0 } } },
    };

    class RawHostSwitch : public testing::TestWithParam<SwitchCase>
    {
    };
} // namespace

// A switch during playback is heard as the change it makes, never as a
// click: around the switch (from the start of its block, through the gain
// stage's long ramp), no 10 ms holds more than 1 dB above the loudest 10 ms
// of the steady sound before and after it, above 6 kHz (the worst switch
// measures +0.37 dB; an unsmoothed one tens of decibels).
TEST_P (RawHostSwitch, IsNoLouderAbove6kHzThanTheSteadySound)
{
    auto changes = GetParam().settings;
    changes.insert (changes.end(), GetParam().flips.begin(), GetParam().flips.end());
    const auto high = above6kHz (play (rate, blockSize, switchAt + 3 * 48000, tone100Hz, changes), rate);

    const auto seconds = [] (double s) { return static_cast<int64> (s * rate); };
    const double steady = std::max (loudestWindow (high, switchAt - seconds (1.0), switchAt - seconds (0.05), rate),
                                    loudestWindow (high, switchAt + seconds (1.5), switchAt + seconds (2.5), rate));
    const double around = loudestWindow (high, switchAt - seconds (0.05), switchAt + seconds (1.5), rate);
    ASSERT_GT (steady, 0.0);
    const double clickDb = 20.0 * std::log10 (around / steady);
    EXPECT_LE (clickDb, 1.0) << "steady " << 20.0 * std::log10 (steady) << " dBFS";
    RecordProperty ("clickDb", std::to_string (clickDb));
}

INSTANTIATE_TEST_SUITE_P (Table, RawHostSwitch, testing::ValuesIn (switchCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The slowest ring any setting gives: the low band at 30 Hz, Q 10, +15 dB,
// behind the gain stage, excited at its own frequency. The tail the host is
// told covers the time the output takes to fall 90 dB below its loudest
// after the input stops, at every rate, and is not wildly longer.
TEST (RawHostTail, CoversTheSlowestRingAtEveryRate)
{
    for (const double tailRate : { 44100.0, 96000.0, 192000.0 })
    {
        const auto inputEnd = static_cast<int64> (tailRate); // one second of tone
        const auto burst = [] (double t) { return t < 1.0 ? 0.5 * std::sin (twoPi * 30.0 * t) : 0.0; };
        const auto output = play (tailRate, 512, inputEnd + static_cast<int64> (3.0 * tailRate), burst,
                                  { { 0, "Low Filter Frequency", 30.0 }, { 0, "Low Q Amount", 10.0 }, { 0, "Low EQ Gain", 15.0 },
                                    { 0, "-15 Gain stage", 1 } });
        // -90 dB under the loudest the output got while the tone played.
        const float peak = std::abs (*std::max_element (output.begin(), output.begin() + inputEnd,
                                                        [] (float a, float b) { return std::abs (a) < std::abs (b); }));
        int64 last = inputEnd;
        for (int64 i = inputEnd; i < static_cast<int64> (output.size()); ++i)
            if (std::abs (output[static_cast<size_t> (i)]) > peak * 3.1623e-5f)
                last = i;
        const double ringSeconds = static_cast<double> (last - inputEnd) / tailRate;

        Instance instance;
        ASSERT_EQ (instance.activate (tailRate, 512), kResultOk);
        const double tailSeconds = static_cast<double> (instance.processor->getTailSamples()) / tailRate;
        EXPECT_GE (ringSeconds, 0.5) << tailRate; // the ring is real
        EXPECT_GE (tailSeconds, ringSeconds) << tailRate;
        EXPECT_LE (tailSeconds, 2.0 * ringSeconds) << tailRate;
    }
}

// The editor's view as a host sizes it: resizable, held at 4:3 within its
// limits, and scaled by the host's content scale on top of its own size.
TEST (RawHostView, SizesAtFourByThreeAndFollowsTheContentScale)
{
    Instance instance;
    auto* view = instance.controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->canResize(), kResultTrue);
    ViewRect size;
    ASSERT_EQ (view->getSize (&size), kResultOk);
    EXPECT_EQ (size.getWidth(), 800);
    EXPECT_EQ (size.getHeight(), 600);

    struct Constrained
    {
        int32 width, height, wantWidth, wantHeight;
    };
    for (const auto& c : { Constrained { 1200, 900, 1200, 900 }, Constrained { 1000, 700, 934, 700 },
                           Constrained { 4000, 3000, 1600, 1200 }, Constrained { 10, 10, 600, 450 } })
    {
        ViewRect asked (0, 0, c.width, c.height);
        EXPECT_EQ (view->checkSizeConstraint (&asked), kResultTrue);
        EXPECT_EQ (asked.getWidth(), c.wantWidth) << c.width << " x " << c.height;
        EXPECT_EQ (asked.getHeight(), c.wantHeight) << c.width << " x " << c.height;
    }

    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ (view->queryInterface (IPlugViewContentScaleSupport::iid, reinterpret_cast<void**> (&scaling)), kResultOk);
    ASSERT_NE (scaling, nullptr);
    EXPECT_EQ (scaling->setContentScaleFactor (1.5f), kResultTrue);
    ASSERT_EQ (view->getSize (&size), kResultOk);
    EXPECT_EQ (size.getWidth(), 1200);
    EXPECT_EQ (size.getHeight(), 900);

    // A factor no screen has is refused and the view keeps its size (40
    // crashed the renderer; NaN, infinity and 0 asked the host for a view
    // of -1 x -1 or 0 x 0).
    for (const float unusable : { 40.0f, 8.5f, 0.2f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        EXPECT_EQ (scaling->setContentScaleFactor (unusable), kResultFalse) << unusable;
        ASSERT_EQ (view->getSize (&size), kResultOk);
        EXPECT_EQ (size.getWidth(), 1200) << unusable;
        EXPECT_EQ (size.getHeight(), 900) << unusable;
    }
    for (const auto& [factor, width] : { std::pair { 0.25f, 200 }, std::pair { 8.0f, 6400 } })
    {
        EXPECT_EQ (scaling->setContentScaleFactor (factor), kResultTrue) << factor;
        ASSERT_EQ (view->getSize (&size), kResultOk);
        EXPECT_EQ (size.getWidth(), width) << factor;
    }
    scaling->release();
    view->release();
}

} // namespace kestrum::raw
