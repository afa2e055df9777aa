// A host of our own on LV2's C interface alone: it loads the built LV2 module
// with the system's loader and drives it as the barest hosts do, with no
// framework in between, its parameters through their control ports. A host
// that offers only URID mapping (no bound on the block length, no options)
// gets the sound a bounded host gets, in any block lengths, without an
// allocation on the audio thread; the ports give the sound the VST3 module
// gives for the same values, and take values as it takes them; ports and
// saved state agree; a saved state that is not what the module wrote is
// refused and changes nothing; a host that passes no features list is
// refused as for an empty one.

#include "tests/AllocationCounter.h"
#include "tests/ExpectedParameters.h"
#include "tests/ReferenceSettings.h"
#include "tests/TestSupport.h"
#include "tests/raw/RawLv2Module.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/BundleLoader.h"
#include "tools/host/Render.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace kestrum::test
{
namespace
{
    const std::string pluginUri = KESTRUM_TEST_LV2_URI;
    const std::string stateKey = pluginUri + ":StateString";

    // The ports as the bundle's dsp.ttl numbers them: the parameters' ports
    // follow, in the parameters' order.
    enum Port : uint32_t { inLeft, inRight, outLeft, outRight, eventsIn, eventsOut, latency, freeWheeling, enabled, firstParameter };

    size_t parameterIndex (const std::string& id)
    {
        for (size_t i = 0; i < expectedParameters.size(); ++i)
            if (id == expectedParameters[i].id)
                return i;
        ADD_FAILURE() << "no parameter " << id;
        return 0;
    }

    struct Module : Lv2Module
    {
        Module() : Lv2Module (KESTRUM_TEST_LV2_BUNDLE) {}
    };

    // One instance with its port buffers. `bounded` offers what most hosts
    // do (a bounded block length of `maxBlock` through the options); without
    // it the host offers URID mapping and nothing else.
    class Instance
    {
    public:
        Instance (const Module& module, bool bounded, int32_t maxBlock)
            : descriptor (*module.descriptor)
        {
            options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlockValue };
            maxBlockValue = maxBlock;
            std::vector<const LV2_Feature*> features { &mapFeature };
            if (bounded)
                features.insert (features.end(), { &boundedFeature, &optionsFeature });
            features.push_back (nullptr);
            handle = descriptor.instantiate (&descriptor, 48000.0, KESTRUM_TEST_LV2_BUNDLE, features.data());
            if (handle == nullptr)
                return;
            descriptor.connect_port (handle, eventsIn, eventsInBuffer.data());
            descriptor.connect_port (handle, eventsOut, eventsOutBuffer.data());
            descriptor.connect_port (handle, latency, &latencyValue);
            descriptor.connect_port (handle, freeWheeling, &freeWheelingValue);
            descriptor.connect_port (handle, enabled, &enabledValue);
            // Each port starts at its default, as hosts start them.
            for (size_t i = 0; i < controls.size(); ++i)
            {
                controls[i] = expectedParameters[i].defaultValue;
                descriptor.connect_port (handle, firstParameter + static_cast<uint32_t> (i), &controls[i]);
            }
            descriptor.activate (handle);
        }

        ~Instance()
        {
            if (handle == nullptr)
                return;
            descriptor.deactivate (handle);
            descriptor.cleanup (handle);
        }

        bool loaded() const { return handle != nullptr; }

        float reportedLatency() const { return latencyValue; }

        // Processes the buffer in place in blocks of the given lengths, in
        // turn, the last one (never 0) repeated; counts the allocations in
        // run().
        size_t process (juce::AudioBuffer<float>& audio, const std::vector<int>& lengths)
        {
            size_t allocations = 0;
            for (int start = 0, block = 0; start < audio.getNumSamples(); ++block)
            {
                const auto length = std::min (lengths[std::min (static_cast<size_t> (block), lengths.size() - 1)], audio.getNumSamples() - start);
                for (auto port : { inLeft, outLeft })
                    descriptor.connect_port (handle, port, audio.getWritePointer (0, start));
                for (auto port : { inRight, outRight })
                    descriptor.connect_port (handle, port, audio.getWritePointer (1, start));
                resetEvents();
                {
                    CountAllocations counter;
                    descriptor.run (handle, static_cast<uint32_t> (length));
                    allocations += counter.count();
                }
                start += length;
            }
            return allocations;
        }

        // Sets a parameter's port; the value is taken in the next block.
        void setPort (const std::string& id, float value) { controls[parameterIndex (id)] = value; }

        // Sets a port, then runs one short block of silence.
        void setParameter (const std::string& id, float value)
        {
            setPort (id, value);
            std::array<float, 64> silence {};
            for (auto port : { inLeft, inRight, outLeft, outRight })
                descriptor.connect_port (handle, port, silence.data());
            resetEvents();
            descriptor.run (handle, static_cast<uint32_t> (silence.size()));
        }

        const LV2_State_Interface* state() const
        {
            return descriptor.extension_data != nullptr ? static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface)) : nullptr;
        }

        // What the instance stores under its state key.
        std::string savedState()
        {
            struct Saved { UridMap* urids; std::string text; } saved { &urids, {} };
            state()->save (handle, [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) {
                auto& s = *static_cast<Saved*> (h);
                if (key == s.urids->map (stateKey.c_str()))
                    s.text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
                return LV2_STATE_SUCCESS;
            }, &saved, 0, nullptr);
            return saved.text;
        }

        // Restores a state holding `text` under the state key, as a host
        // hands back a project.
        LV2_State_Status restore (const std::string& text)
        {
            struct Stored { UridMap* urids; const std::string* text; } stored { &urids, &text };
            return state()->restore (handle, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                auto& s = *static_cast<Stored*> (h);
                if (key != s.urids->map (stateKey.c_str()))
                    return nullptr;
                *size = s.text->size() + 1;
                *type = s.urids->map (LV2_ATOM__String);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return s.text->c_str();
            }, &stored, 0, nullptr);
        }

    private:
        void resetEvents()
        {
            auto* in = reinterpret_cast<LV2_Atom_Sequence*> (eventsInBuffer.data());
            in->atom = { sizeof (LV2_Atom_Sequence_Body), urids.map (LV2_ATOM__Sequence) };
            in->body = { 0, 0 };
            auto* out = reinterpret_cast<LV2_Atom*> (eventsOutBuffer.data());
            *out = { static_cast<uint32_t> (eventsOutBuffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom)), urids.map (LV2_ATOM__Chunk) };
        }

        const LV2_Descriptor& descriptor;
        UridMap urids;
        int32_t maxBlockValue = 0;
        std::array<LV2_Options_Option, 2> options {};
        LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
        std::vector<uint64_t> eventsInBuffer = std::vector<uint64_t> (64);
        std::vector<uint64_t> eventsOutBuffer = std::vector<uint64_t> (8192);
        float latencyValue = 0.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;
        std::array<float, expectedParameters.size()> controls {};
        LV2_Handle handle = nullptr;
    };

    juce::AudioBuffer<float> testSignal() { return host::generateSignal ({ "noise", 440.0, 0.4, 7 }, 48000.0, 24000); }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return largest;
    }
} // namespace

TEST (RawLv2Host, AHostWithNoBlockBoundGetsTheSoundInAnyBlockLengths)
{
    const Module module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();
    EXPECT_EQ (module.descriptor->URI, pluginUri);

    Instance bounded (module, true, 1024);
    ASSERT_TRUE (bounded.loaded());
    auto reference = testSignal();
    bounded.process (reference, { 1024 });
    ASSERT_GT (reference.getRMSLevel (0, 4800, 4800), 0.01f);

    // Longer than the 1024 samples such a host is prepared for, uneven,
    // empty and single-sample blocks.
    for (const auto& lengths : std::vector<std::vector<int>> { { 4096 }, { 3000 }, { 3000, 37, 5000, 1, 0, 1024, 2049 } })
    {
        Instance unbounded (module, false, 0);
        ASSERT_TRUE (unbounded.loaded());
        auto audio = testSignal();
        unbounded.process (audio, lengths);
        EXPECT_LE (largestDifference (audio, reference), 1.0e-6f) << lengths.size() << " lengths from " << lengths[0];
    }
}

TEST (RawLv2Host, RunAllocatesNothingWhateverTheBlockLengths)
{
    if (! CountAllocations::available() || ! CountAllocations::seesCAllocations())
        GTEST_SKIP() << "this build cannot count the framework's allocations";
    const Module module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();

    // Each varies its lengths, so a piece or block longer than the one
    // before comes again and again.
    struct Case { bool bounded; std::vector<int> lengths; };
    for (const auto& [bounded, lengths] : std::vector<Case> { { true, { 333, 1024, 1, 700 } }, { false, { 3000, 0, 4096, 5000, 1023 } } })
    {
        Instance instance (module, bounded, 1024);
        ASSERT_TRUE (instance.loaded());
        auto audio = testSignal();
        instance.process (audio, { 512 }); // the first blocks may set up what they need
        auto more = testSignal();
        EXPECT_EQ (instance.process (more, lengths), 0u) << (bounded ? "bounded" : "unbounded");
        // Ports the host moves, switches among them, are taken in run().
        for (const auto& setting : referenceSettings)
            instance.setPort (setting.id, setting.value);
        instance.setPort ("toneBypass", 1.0f);
        auto moved = testSignal();
        EXPECT_EQ (instance.process (moved, lengths), 0u) << (bounded ? "bounded" : "unbounded") << ", ports moved";
    }
}

TEST (RawLv2Host, AStateTextItDidNotWriteIsRefusedAndChangesNothing)
{
    const Module module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();
    Instance source (module, true, 512);
    ASSERT_TRUE (source.loaded() && source.state() != nullptr);
    const auto defaults = source.savedState();
    ASSERT_EQ (defaults.substr (0, 3), "53.");

    // A state as the module writes it, with settings away from the
    // defaults: the Telephone factory preset's.
    const auto presets = juce::File (KESTRUM_TEST_LV2_BUNDLE).getChildFile ("presets.ttl").loadFileAsString();
    const auto changed = presets.fromFirstOccurrenceOf ("/presets/telephone>", false, false)
                             .fromFirstOccurrenceOf ("StateString> \"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false).toStdString();
    Instance moved (module, true, 512);
    ASSERT_EQ (moved.restore (changed), LV2_STATE_SUCCESS) << changed;
    ASSERT_EQ (moved.savedState(), changed);
    ASSERT_NE (changed, defaults);

    const std::vector<std::string> refused {
        "", ".", "53.", "53", "-5.AAAAAAAA", "2147483648.AAAAAAAA", "999999999999999.AAAA",
        "10." + changed.substr (3), "53." + changed.substr (3, 20), "53." + changed.substr (3) + "A",
        "NTMAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", "53." + std::string (changed.size() - 3, '='),
    };
    for (const auto& bad : refused)
    {
        Instance instance (module, true, 512);
        ASSERT_TRUE (instance.loaded());
        ASSERT_EQ (instance.restore (changed), LV2_STATE_SUCCESS);
        EXPECT_NE (instance.restore (bad), LV2_STATE_SUCCESS) << bad.substr (0, 40);
        EXPECT_EQ (instance.savedState(), changed) << bad.substr (0, 40);
    }
}

// The ports' values give the sound the VST3 module gives for the same
// values, on the reference settings, once the gain stage has ramped in.
TEST (RawLv2Host, ItsPortsGiveTheSoundTheVst3ModuleGivesForTheSameValues)
{
    constexpr int block = 256, settleBlocks = 200;
    const Module module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();
    Instance lv2 (module, true, block);
    ASSERT_TRUE (lv2.loaded());
    for (const auto& setting : referenceSettings)
        lv2.setPort (setting.id, setting.value);
    juce::AudioBuffer<float> settle (2, block * settleBlocks);
    settle.clear();
    lv2.process (settle, { block });
    auto fromLv2 = testSignal();
    lv2.process (fromLv2, { block });

    auto vst3 = loadBuiltBundle (48000.0, block);
    ASSERT_NE (vst3, nullptr);
    for (const auto& setting : referenceSettings)
        ASSERT_TRUE (host::setParameterFromText (*vst3, setting.id, setting.text));
    vst3->prepareToPlay (48000.0, block);
    settle.clear();
    host::processInBlocks (*vst3, settle, block);
    auto fromVst3 = testSignal();
    host::processInBlocks (*vst3, fromVst3, block);

    // Both modules delay by the latency they report, so the outputs line
    // up as they are.
    EXPECT_GT (lv2.reportedLatency(), 0.0f);
    EXPECT_LE (largestDifference (fromLv2, fromVst3), 1.0e-6f);
    EXPECT_GT (std::abs (fromLv2.getRMSLevel (0, 4800, 4800) - testSignal().getRMSLevel (0, 4800, 4800)), 0.01f)
        << "the settings change nothing";
}

// A port's value is taken as the VST3 layer takes a host's value: clamped to
// the range, snapped to the parameter's step, a switch on from one half up;
// a value that is no finite number changes nothing (a NaN once switched
// every switch off).
TEST (RawLv2Host, TakesPortValuesAsTheVst3ModuleTakesAHostsValues)
{
    const Module module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* id;
        float sent, taken;
    };
    const Case cases[] {
        { "lowbellgain", 40.0f, 15.0f },       { "lowbellgain", -40.0f, -15.0f },      { "lowbellgain", 0.126f, 0.13f },
        { "lowbellfrequency", 5.0f, 30.0f },   { "highpasscutoff", 0.0f, 10.0f },      { "lowpasscutoff", 0.0f, 2000.0f },
        { "midbellbandwith", 0.7049f, 0.70f }, { "lowbellBypass", 0.7f, 1.0f },        { "toneBypass", 0.3f, 0.0f },
        { "gainstageOn", 5.0f, 1.0f },         { "midbellBypass", -1.0f, 0.0f },
    };
    for (const auto& [id, sent, taken] : cases)
    {
        Instance sending (module, true, 512), expected (module, true, 512);
        ASSERT_TRUE (sending.loaded() && expected.loaded());
        sending.setParameter (id, sent);
        expected.setParameter (id, taken);
        EXPECT_EQ (sending.savedState(), expected.savedState()) << id << " = " << sent;
    }

    // Not finite: every parameter keeps the value it has.
    Instance instance (module, true, 512);
    ASSERT_TRUE (instance.loaded() && instance.state() != nullptr);
    const auto defaults = instance.savedState();
    for (const auto& expected : expectedParameters)
        if (expected.isSwitch)
            instance.setParameter (expected.id, 1.0f);
    instance.setParameter ("lowbellgain", 6.0f);
    const auto moved = instance.savedState();
    ASSERT_NE (moved, defaults) << "the switches and the gain did not move";
    for (const auto& expected : expectedParameters)
        for (const auto value : { nan, -nan, infinity, -infinity })
        {
            instance.setParameter (expected.id, value);
            EXPECT_EQ (instance.savedState(), moved) << expected.id << " = " << value;
        }
}

namespace
{
    // Each factory preset's port values and state text, as presets.ttl
    // gives them.
    struct Preset
    {
        std::string name, state;
        std::vector<std::pair<std::string, float>> ports;
    };

    std::vector<Preset> factoryPresets()
    {
        std::vector<Preset> presets;
        const auto text = juce::File (KESTRUM_TEST_LV2_BUNDLE).getChildFile ("presets.ttl").loadFileAsString();
        for (auto rest = text.fromFirstOccurrenceOf ("a pset:Preset", false, false); rest.isNotEmpty();
             rest = rest.fromFirstOccurrenceOf ("a pset:Preset", false, false))
        {
            const auto body = rest.upToFirstOccurrenceOf ("a pset:Preset", false, false);
            Preset preset;
            preset.name = body.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false).toStdString();
            preset.state = body.fromFirstOccurrenceOf ("StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false).toStdString();
            for (auto port = body.fromFirstOccurrenceOf ("lv2:symbol \"", false, false); port.isNotEmpty();
                 port = port.fromFirstOccurrenceOf ("lv2:symbol \"", false, false))
                preset.ports.emplace_back (port.upToFirstOccurrenceOf ("\"", false, false).toStdString(),
                                           port.fromFirstOccurrenceOf ("pset:value ", false, false).getFloatValue());
            presets.push_back (preset);
        }
        return presets;
    }
} // namespace

// Ports and saved state agree both ways: a host that sets a preset's port
// values gets what one that restores its state gets, for every factory
// preset; a state restored while the ports stay as they were keeps its
// values, until the host moves a port.
TEST (RawLv2Host, PortsAndSavedStateAgree)
{
    const Module module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 8u);
    for (const auto& preset : presets)
    {
        ASSERT_EQ (preset.ports.size(), expectedParameters.size()) << preset.name;
        Instance byPorts (module, true, 512), byState (module, true, 512);
        ASSERT_TRUE (byPorts.loaded() && byState.loaded());
        for (const auto& [symbol, value] : preset.ports)
            byPorts.setPort (symbol, value);
        auto portsSound = testSignal();
        byPorts.process (portsSound, { 512 });
        ASSERT_EQ (byState.restore (preset.state), LV2_STATE_SUCCESS) << preset.name;
        auto stateSound = testSignal();
        byState.process (stateSound, { 512 });
        EXPECT_EQ (byPorts.savedState(), preset.state) << preset.name;
        EXPECT_EQ (largestDifference (portsSound, stateSound), 0.0f) << preset.name;
    }

    const auto& telephone = presets.front().name == "Telephone" ? presets.front()
                          : *std::find_if (presets.begin(), presets.end(), [] (const Preset& p) { return p.name == "Telephone"; });
    Instance instance (module, true, 512);
    ASSERT_TRUE (instance.loaded());
    instance.setParameter ("lowbellgain", 6.0f);
    ASSERT_EQ (instance.restore (telephone.state), LV2_STATE_SUCCESS);
    instance.setParameter ("midbellBypass", 0.0f); // a port left as it was
    EXPECT_EQ (instance.savedState(), telephone.state);
    instance.setParameter ("lowbellgain", 3.0f);
    Instance expected (module, true, 512);
    ASSERT_EQ (expected.restore (telephone.state), LV2_STATE_SUCCESS);
    expected.setParameter ("lowbellgain", 3.0f);
    EXPECT_EQ (instance.savedState(), expected.savedState()) << "a port moved after the restore";
}

// A host that passes no features list at all, where LV2 asks for one
// ending in null: the plug-in and its UI refuse to start, as for a
// list without URID mapping, and nothing crashes.
TEST (RawLv2Host, NoFeaturesListIsRefusedAsAnEmptyOne)
{
    const Module module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();
    EXPECT_EQ (module.descriptor->instantiate (module.descriptor, 48000.0, KESTRUM_TEST_LV2_BUNDLE, nullptr), nullptr);

    const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (module.handle, "lv2ui_descriptor"));
    ASSERT_NE (uiEntry, nullptr);
    const auto* ui = uiEntry (0);
    ASSERT_NE (ui, nullptr);
    LV2UI_Widget widget = nullptr;
    EXPECT_EQ (ui->instantiate (ui, pluginUri.c_str(), KESTRUM_TEST_LV2_BUNDLE, nullptr, nullptr, &widget, nullptr), nullptr);
}

} // namespace kestrum::test
