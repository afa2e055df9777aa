// A recursive state that has gone non-finite (whatever put it there) is
// found at the end of the block and forgotten for that channel alone: the
// channel plays again from silence, its partner never notices.

#include "tests/TestSupport.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/Render.h"

#include <functional>
#include <limits>

namespace kestrum::test
{
namespace
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Poison
    {
        const char* name;
        std::function<void (ProcessingChain&, size_t channel)> spoil;
    };

    const Poison poisons[] = {
        { "LowBellSectionOutput", [] (ProcessingChain& c, size_t ch) { c.lowBell.state.sections[ch].y1 = nan; } },
        { "MidBellSectionInput", [] (ProcessingChain& c, size_t ch) { c.midBell.state.sections[ch].x2 = inf; } },
        { "HighBellSaturatorEnvelope", [] (ProcessingChain& c, size_t ch) { c.highBell.state.saturators[ch].envelope = nan; } },
        { "HighPassSection", [] (ProcessingChain& c, size_t ch) { c.highPass.sections[ch].y2 = -inf; } },
        { "LowPassSaturator", [] (ProcessingChain& c, size_t ch) { c.lowPass.state.saturators[ch].previousMagnitude = inf; } },
        { "TiltHighShelf", [] (ProcessingChain& c, size_t ch) { c.tiltEq.highSections[ch].y1 = nan; } },
    };

    void PrintTo (const Poison& poison, std::ostream* out) { *out << poison.name; }

    constexpr double rate = 48000.0;
    constexpr int block = 64;
    constexpr int length = 9600;
    constexpr int poisonedBlock = 20; // after the chain has settled into the signal

    // Runs the noise through a processor in host blocks; `beforeBlock` may
    // reach into the chain before any block.
    juce::AudioBuffer<float> play (GainProcessor& processor, const std::function<void (int)>& beforeBlock)
    {
        *processor.parameters.lowBellGain = 6.0f;
        *processor.parameters.highBellGain = -4.0f;
        *processor.parameters.tiltGain = 1.5f;
        processor.prepareToPlay (rate, block);
        auto audio = host::generateSignal ({ "noise", 0.0, 0.3, 5 }, rate, length);
        juce::MidiBuffer midi;
        for (int start = 0, b = 0; start < length; start += block, ++b)
        {
            beforeBlock (b);
            juce::AudioBuffer<float> piece (audio.getArrayOfWritePointers(), 2, start, block);
            processor.processBlock (piece, midi);
        }
        return audio;
    }
} // namespace

class PoisonedState : public testing::TestWithParam<Poison> {};

TEST_P (PoisonedState, RestartsOnlyThatChannel)
{
    for (const size_t spoilt : { size_t { 0 }, size_t { 1 } })
    {
        const size_t partner = 1 - spoilt;
        GainProcessor clean, poisoned;
        const auto reference = play (clean, [] (int) {});
        bool wasCleared = false;
        const auto output = play (poisoned, [&] (int b) {
            if (b == poisonedBlock)
                GetParam().spoil (poisoned.chain, spoilt);
            if (b == poisonedBlock + 1)
                wasCleared = poisoned.chain.lowBell.hasFiniteState (static_cast<int> (spoilt))
                          && poisoned.chain.midBell.hasFiniteState (static_cast<int> (spoilt))
                          && poisoned.chain.highBell.hasFiniteState (static_cast<int> (spoilt))
                          && poisoned.chain.highPass.hasFiniteState (static_cast<int> (spoilt))
                          && poisoned.chain.lowPass.hasFiniteState (static_cast<int> (spoilt))
                          && poisoned.chain.tiltEq.hasFiniteState (static_cast<int> (spoilt));
        });
        EXPECT_TRUE (wasCleared) << "channel " << spoilt;

        const auto* ours = output.getReadPointer (static_cast<int> (spoilt));
        const auto* theirs = output.getReadPointer (static_cast<int> (partner));
        const auto* cleanTheirs = reference.getReadPointer (static_cast<int> (partner));
        for (int i = 0; i < length; ++i)
        {
            ASSERT_TRUE (std::isfinite (ours[i])) << "channel " << spoilt << " sample " << i;
            ASSERT_EQ (theirs[i], cleanTheirs[i]) << "the partner of channel " << spoilt << " moved at sample " << i;
        }

        // Up to the poisoned block the two runs are the same; the spoilt
        // channel restarted from silence and plays at the signal's level
        // again well before the end.
        const int poisonedAt = poisonedBlock * block;
        for (int i = 0; i < poisonedAt; ++i)
            ASSERT_EQ (ours[i], reference.getSample (static_cast<int> (spoilt), i)) << i;
        const auto level = [] (const juce::AudioBuffer<float>& b, int ch) { return b.getRMSLevel (ch, length - 4800, 4800); };
        EXPECT_NEAR (level (output, static_cast<int> (spoilt)), level (reference, static_cast<int> (spoilt)),
                     0.05 * level (reference, static_cast<int> (spoilt)));
    }
}

INSTANTIATE_TEST_SUITE_P (Table, PoisonedState, testing::ValuesIn (poisons), [] (const auto& info) { return std::string (info.param.name); });

} // namespace kestrum::test
