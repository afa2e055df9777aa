// The message thread's writes reach the audio thread only through atomics.
// Meaningful under ThreadSanitizer (scripts/test.sh runs the suite there),
// where any race fails the run; in the plain build it checks the audio stays
// sane.

#include "tests/TestSupport.h"

#include "tools/host/AudioFiles.h"

#include <atomic>
#include <thread>

namespace kestrum::test
{

TEST (HandOver, GainStageClicksWhileTheAudioThreadProcesses)
{
    GainProcessor processor;
    processor.prepareToPlay (48000.0, 128);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    bool finite = true;

    std::thread audioThread ([&] {
        auto audio = host::generateSignal ({ "noise", 0.0, 0.5, 5 }, 48000.0, 128);
        juce::MidiBuffer midi;
        while (running.load())
        {
            processor.processBlock (audio, midi);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                finite = finite && std::isfinite (audio.getSample (0, i));
            blocks.fetch_add (1);
        }
    });

    // What a click and host automation do on the message thread.
    for (int click = 0; click < 400; ++click)
    {
        *processor.parameters.gainStageOn = ! processor.parameters.gainStageOn->get();
        processor.parameters.lowBellGain->setValueNotifyingHost (static_cast<float> (click % 10) / 10.0f);
        processor.parameters.toneBypass->setValueNotifyingHost (click % 3 == 0 ? 1.0f : 0.0f);
        if (click % 50 == 0)
            std::this_thread::yield();
    }
    while (blocks.load() < 50)
        std::this_thread::yield();
    running = false;
    audioThread.join();

    EXPECT_TRUE (finite);
}

} // namespace kestrum::test
