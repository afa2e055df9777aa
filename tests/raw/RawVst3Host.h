#pragma once

// A VST3 host written against the SDK's interfaces alone: it loads the
// built module with the system's loader and talks to the component, its
// processor and the controller directly, with streams, parameter changes
// and process calls of its own making. Nothing of the framework's hosting
// is involved, so what these tests see is what any host sees.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace kestrum::raw
{

using namespace Steinberg;

// Reference counting for host objects that live on the stack or in a
// fixture: the count starts at one and the host's own reference is never
// released, so the plug-in may add and release references freely.
#define KESTRUM_RAW_REFCOUNT                                                 \
    uint32 PLUGIN_API addRef() override { return ++references; }             \
    uint32 PLUGIN_API release() override { return --references; }            \
    std::atomic<uint32> references { 1 };

// A memory stream whose reads can be made to misbehave as host streams do.
class TestStream final : public IBStream, public ISizeableStream
{
public:
    struct Behaviour
    {
        bool sizeable = true;
        int64 reportedSize = -1;   // -1: the real size
        int32 mostPerRead = 1 << 30;
        int64 failFrom = -1;       // a read that reaches past this offset fails
        bool failureReturnsBytes = false; // ... returning the bytes up to it
        bool seekFails = false;
        int32 mostPerWrite = 1 << 30; // a write stores at most this much (and says so)
        int64 storesAtMost = -1;      // -1: no limit; else later writes store nothing
    };

    TestStream() = default;
    TestStream (std::vector<uint8_t> content, Behaviour how) : bytes (std::move (content)), behaviour (how) {}

    const std::vector<uint8_t>& data() const noexcept { return bytes; }
    int reads() const noexcept { return readCalls; }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    KESTRUM_RAW_REFCOUNT

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override;
    tresult PLUGIN_API tell (int64* pos) override;
    tresult PLUGIN_API getStreamSize (int64& size) override;
    tresult PLUGIN_API setStreamSize (int64 size) override;

private:
    std::vector<uint8_t> bytes;
    Behaviour behaviour;
    int64 position = 0;
    int readCalls = 0;
};

// One parameter's points in a block.
class ValueQueue final : public Vst::IParamValueQueue
{
public:
    ValueQueue (Vst::ParamID parameter, std::vector<std::pair<int32, double>> points)
        : id (parameter), values (std::move (points)) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    KESTRUM_RAW_REFCOUNT

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32> (values.size()); }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, double>> values;
};

class ParameterChanges final : public Vst::IParameterChanges
{
public:
    void add (Vst::ParamID id, std::vector<std::pair<int32, double>> points) { queues.emplace_back (id, std::move (points)); }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    KESTRUM_RAW_REFCOUNT

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

private:
    std::deque<ValueQueue> queues; // never moved: the plug-in holds pointers into it
};

// The module, loaded once for the process (hosts keep a module loaded while
// any instance lives; unloading between tests would only test the loader).
class Module
{
public:
    static Module& get();

    IPluginFactory* factory() const noexcept { return pluginFactory; }
    const TUID& componentClass() const noexcept { return componentId; }

private:
    Module();
    IPluginFactory* pluginFactory = nullptr;
    TUID componentId {};
};

// One plug-in instance: its component, processor and connected controller.
class Instance
{
public:
    Instance();
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;

    // The controller's parameter ids by title ("Low EQ Gain", "Bypass", ...).
    std::map<std::string, Vst::ParamID> parameterIds;

    tresult setup (double rate, int32 maximumBlock, int32 sampleSize = Vst::kSample32);
    tresult activate (double rate, int32 maximumBlock); // setup, both buses on, active, processing

    std::vector<uint8_t> state();
    tresult loadState (std::vector<uint8_t> bytes, TestStream::Behaviour how = {});

private:
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

// A block of planar float channels for one bus in and one bus out.
struct Block
{
    Block (int32 inputChannels, int32 outputChannels, int32 numSamples);

    Vst::ProcessData data {};
    Vst::AudioBusBuffers input {}, output {};
    std::vector<std::vector<float>> inputSamples, outputSamples;
    std::vector<float*> inputPointers, outputPointers;

    void fill (float (*signal) (int32 channel, int32 index));
    bool outputIsFinite() const;
};

} // namespace kestrum::raw
