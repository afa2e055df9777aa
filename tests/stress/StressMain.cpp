// kestrum_stress: several instances of the built bundle, loaded through the
// framework's VST3 hosting, driven at once the way a busy host drives them.
// For each instance an audio thread processes blocks of random sizes (none,
// one, odd, up to the prepared maximum and past it) and an automation thread
// moves all eighteen parameters at random; the message thread saves and
// loads states (its own, random bytes, the golden record) and opens and
// closes the editors; between rounds every instance is prepared again at a
// random rate from 8 to 384 kHz. Checks: every output sample finite and in
// -0.9 ... +1.0 (the input stays inside that range, so the host's bypass
// must keep it there too), and after the storm a saved state reloads to the
// same values. Run under ThreadSanitizer and AddressSanitizer, with an X
// display. (Allocations are not counted here: the framework's hosting side
// allocates in every block; the plug-in's own blocks are counted in the
// class tests.)
//
//   kestrum_stress [SECONDS] [INSTANCES]

#include "tests/GoldenRecord.h"
#include "tools/host/BundleLoader.h"
#include "tools/host/X11Screen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
using namespace kestrum;

std::atomic<int> failures { 0 };

void fail (const juce::String& what)
{
    if (failures++ < 20)
        std::cerr << "kestrum_stress: " << what << "\n";
}

struct Storm
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    double rate = 48000.0;
    int maximumBlock = 512;
    std::atomic<bool> running { false };
    std::atomic<long> blocks { 0 }, automations { 0 };
    std::thread audio, automation;

    void audioLoop (juce::uint32 seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, 4 * maximumBlock + 7);
        juce::MidiBuffer midi;
        while (running)
        {
            const int choices[] = { 0, 1, 2 * random.nextInt (maximumBlock / 2 + 1) + 1, maximumBlock, maximumBlock + 1 + random.nextInt (3 * maximumBlock),
                                    random.nextInt (maximumBlock + 1) };
            const int size = choices[random.nextInt (6)];
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    block.setSample (ch, i, 1.8f * random.nextFloat() - 0.9f); // inside the output range, for the host's bypass too
            instance->processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                {
                    const float x = block.getSample (ch, i);
                    if (! (x >= -0.9f && x <= 1.0f))
                    {
                        fail ("output " + juce::String (x) + " at " + juce::String (rate) + " Hz, block of " + juce::String (size));
                        break;
                    }
                }
            ++blocks;
        }
    }

    void automationLoop (juce::uint32 seed)
    {
        juce::Random random (seed);
        const auto parameters = instance->getParameters();
        while (running)
        {
            parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
            ++automations;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    void start (juce::Random& random)
    {
        const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0,
                                 8000.0 + random.nextDouble() * 376000.0 };
        const int blocksizes[] = { 16, 64, 256, 512, 1024, 4096 };
        rate = rates[random.nextInt (9)];
        maximumBlock = blocksizes[random.nextInt (6)];
        instance->releaseResources();
        instance->prepareToPlay (rate, maximumBlock);
        running = true;
        audio = std::thread ([this, seed = static_cast<juce::uint32> (random.nextInt())] { audioLoop (seed); });
        automation = std::thread ([this, seed = static_cast<juce::uint32> (random.nextInt())] { automationLoop (seed); });
    }

    void stop()
    {
        running = false;
        audio.join();
        automation.join();
    }
};

} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? juce::String (argv[1]).getDoubleValue() : 10.0;
    const int instanceCount = argc > 2 ? juce::jmax (1, juce::String (argv[2]).getIntValue()) : 3;
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::Desktop::getInstance().getDisplays(); // opens the framework's X connection before any editor
    host::X11Screen::tolerateProtocolErrors();  // a bare X server answers some window-manager requests with errors
    const juce::File bundle (KESTRUM_TEST_BUNDLE);

    std::vector<std::unique_ptr<Storm>> storms;
    for (int i = 0; i < instanceCount; ++i)
    {
        juce::String error;
        auto storm = std::make_unique<Storm>();
        storm->instance = host::loadBundle (bundle, 48000.0, 512, error);
        if (storm->instance == nullptr)
        {
            std::cerr << "kestrum_stress: " << error << "\n";
            return 1;
        }
        storms.push_back (std::move (storm));
    }

    // The message thread's side, one step per timer tick: a state saved
    // and loaded, random bytes or the golden record loaded, or an editor
    // opened (and closed at the next tick); every second a new round, with
    // every instance prepared again.
    struct MessageThreadSide final : juce::Timer
    {
        std::vector<std::unique_ptr<Storm>>& storms;
        double end;
        juce::Random random { 20261231 };
        long stateLoads = 0, editorOpens = 0, rounds = 0;
        double roundEnd = 0.0;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<juce::DocumentWindow> window;

        MessageThreadSide (std::vector<std::unique_ptr<Storm>>& s, double seconds)
            : storms (s), end (juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0)
        {
            startRound();
            startTimer (5);
        }

        void startRound()
        {
            for (auto& storm : storms)
                storm->start (random);
            roundEnd = juce::Time::getMillisecondCounterHiRes() + 1000.0;
        }

        void closeEditor()
        {
            window.reset();
            editor.reset();
        }

        void stopRound()
        {
            closeEditor();
            for (auto& storm : storms)
                storm->stop();
            ++rounds;
        }

        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (now >= roundEnd)
            {
                stopRound();
                if (now >= end)
                {
                    stopTimer();
                    juce::MessageManager::getInstance()->stopDispatchLoop();
                    return;
                }
                startRound();
            }

            if (editor != nullptr)
            {
                closeEditor();
                return;
            }

            auto& instance = *storms[static_cast<size_t> (random.nextInt (static_cast<int> (storms.size())))]->instance;
            switch (random.nextInt (4))
            {
                case 0: host::restoreComponentState (instance, host::componentState (instance)); break;
                case 1:
                {
                    juce::MemoryBlock noise (static_cast<size_t> (random.nextInt (200)));
                    random.fillBitsRandomly (noise.getData(), noise.getSize());
                    host::restoreComponentState (instance, noise);
                    break;
                }
                case 2: host::restoreComponentState (instance, test::goldenRecord (48 + static_cast<size_t> (random.nextInt (5)))); break;
                default:
                    editor.reset (instance.createEditorIfNeeded());
                    if (editor != nullptr)
                    {
                        window = std::make_unique<juce::DocumentWindow> ("Corvane Kestrum", juce::Colours::black, 0, true);
                        window->setContentNonOwned (editor.get(), true);
                        window->setVisible (true);
                        ++editorOpens;
                    }
                    return;
            }
            ++stateLoads;
        }
    };

    long stateLoads = 0, editorOpens = 0, rounds = 0;
    {
        MessageThreadSide side (storms, seconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
        stateLoads = side.stateLoads;
        editorOpens = side.editorOpens;
        rounds = side.rounds;
    }

    long blocks = 0, automations = 0;
    for (auto& storm : storms)
    {
        blocks += storm->blocks;
        automations += storm->automations;

        // After the storm a saved state reloads to the same values. One
        // more block first hands the automation still queued to the plug-in.
        {
            juce::AudioBuffer<float> block (2, 64);
            block.clear();
            juce::MidiBuffer midi;
            storm->instance->processBlock (block, midi);
        }
        const auto saved = host::componentState (*storm->instance);
        juce::String error;
        auto fresh = host::loadBundle (bundle, 48000.0, 512, error);
        host::restoreComponentState (*fresh, saved);
        // (The record holds every value; the host side's own copies are the
        // unsnapped values it sent.)
        if (host::componentState (*fresh) != saved)
            fail ("a saved state does not reload to the same values");
    }

    std::cout << "kestrum_stress: " << instanceCount << " instances, " << rounds << " rounds, " << blocks << " blocks, "
              << automations << " parameter changes, " << stateLoads << " state loads, " << editorOpens
              << " editor opens, " << failures.load() << " failures\n";
    return failures == 0 ? 0 : 1;
}
