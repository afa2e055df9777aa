/*
 * Loads the built VST3 module into the process and drives its component and controller through the
 * SDK's interfaces, as a host would. Module is created on first use and gives each Instance the
 * factory and the component's class id; an Instance then joins the component to its controller and
 * takes both down in reverse. State travels through a TestStream, whose Behaviour can cut reads
 * and writes short, fail them or misreport the size. ValueQueue and ParameterChanges offer
 * parameter points to the plug-in, and Block lends it audio buffers laid out as process data.
 */
#include "RawVst3Host.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

namespace Steinberg
{
// The interface ids this host uses (the SDK declares them; a host defines
// the ones it needs).
DEF_CLASS_IID (FUnknown)
DEF_CLASS_IID (IBStream)
DEF_CLASS_IID (ISizeableStream)
DEF_CLASS_IID (IPluginBase)
DEF_CLASS_IID (IPluginFactory)
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugViewContentScaleSupport)
namespace Vst
{
    DEF_CLASS_IID (IComponent)
    DEF_CLASS_IID (IAudioProcessor)
    DEF_CLASS_IID (IEditController)
    DEF_CLASS_IID (IComponentHandler)
    DEF_CLASS_IID (IConnectionPoint)
    DEF_CLASS_IID (IParameterChanges)
    DEF_CLASS_IID (IParamValueQueue)
} // namespace Vst
} // namespace Steinberg

namespace kestrum::raw
{
namespace
{
    // Null for a null object or an interface it doesn't offer. A successful query adds a
    // reference, which the caller has to release.
    template <typename Interface>
    Interface* query (FUnknown* object)
    {
        void* result = nullptr;
        if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    bool sameId (const TUID a, const FUID& b) { return FUnknownPrivate::iidEqual (a, b.toTUID()); }
} // namespace

tresult PLUGIN_API TestStream::queryInterface (const TUID iid, void** obj)
{
    // Each cast picks the base whose function table the caller will use, so the pointer must not
    // be stored without it. ISizeableStream is admitted to only when the behaviour says so, which
    // lets a test present a stream of unknown size.
    if (sameId (iid, FUnknown::iid) || sameId (iid, IBStream::iid))
        *obj = static_cast<IBStream*> (this);
    else if (behaviour.sizeable && sameId (iid, ISizeableStream::iid))
        *obj = static_cast<ISizeableStream*> (this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

tresult PLUGIN_API TestStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    ++readCalls;
    const auto available = static_cast<int64> (bytes.size()) - position;
    // The smallest limit wins: with 10 bytes held, position 8, a request for 4 and mostPerRead 3,
    // the read gives 2. A short read still returns kResultOk, so the caller has to look at
    // numBytesRead.
    auto count = std::min<int64> ({ std::max<int32> (numBytes, 0), available, behaviour.mostPerRead });
    tresult status = kResultOk;
    // A read that would pass failFrom fails. With failFrom 10, position 8 and a count of 4, it
    // hands over 2 bytes along with the failure if failureReturnsBytes is set, otherwise none. The
    // max covers a position already beyond failFrom.
    if (behaviour.failFrom >= 0 && position + count > behaviour.failFrom)
    {
        count = behaviour.failureReturnsBytes ? std::max<int64> (0, behaviour.failFrom - position) : 0;
        status = kResultFalse;
    }
    if (count > 0)
        std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (count));
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32> (count);
    return status;
}

tresult PLUGIN_API TestStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    const auto* in = static_cast<const uint8_t*> (buffer);
    auto count = std::min<int64> (numBytes, behaviour.mostPerWrite);
    // storesAtMost limits the end position, not the single call: at 10, with position 8, a write
    // of 4 stores 2. The result is kResultOk even then, so only numBytesWritten shows the loss.
    if (behaviour.storesAtMost >= 0)
        count = std::max<int64> (0, std::min<int64> (count, behaviour.storesAtMost - position));
    // Grows but never shrinks: overwriting the middle keeps the tail, and a gap left by seeking
    // past the end is filled with zeros.
    if (position + count > static_cast<int64> (bytes.size()))
        bytes.resize (static_cast<size_t> (position + count));
    std::copy (in, in + count, bytes.begin() + position);
    position += count;
    if (numBytesWritten != nullptr)
        *numBytesWritten = static_cast<int32> (count);
    return kResultOk;
}

tresult PLUGIN_API TestStream::seek (int64 pos, int32 mode, int64* result)
{
    if (behaviour.seekFails)
        return kResultFalse;
    // Any mode other than set or current counts from the end.
    const auto base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? position : static_cast<int64> (bytes.size()));
    // A target before the start is refused and leaves the position as it was; one past the end is
    // accepted.
    if (base + pos < 0)
        return kResultFalse;
    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API TestStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API TestStream::getStreamSize (int64& size)
{
    // A reportedSize of zero or more is claimed whatever the stream really holds; a negative one
    // gives the true size.
    size = behaviour.reportedSize >= 0 ? behaviour.reportedSize : static_cast<int64> (bytes.size());
    return kResultOk;
}

tresult PLUGIN_API TestStream::setStreamSize (int64) { return kResultFalse; }

tresult PLUGIN_API ValueQueue::queryInterface (const TUID iid, void** obj)
{
    if (! sameId (iid, FUnknown::iid) && ! sameId (iid, Vst::IParamValueQueue::iid))
    {
        *obj = nullptr;
        return kNoInterface;
    }
    *obj = static_cast<Vst::IParamValueQueue*> (this);
    addRef();
    return kResultOk;
}

tresult PLUGIN_API ValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = values[static_cast<size_t> (index)].first;
    value = values[static_cast<size_t> (index)].second;
    return kResultTrue;
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** obj)
{
    if (! sameId (iid, FUnknown::iid) && ! sameId (iid, Vst::IParameterChanges::iid))
    {
        *obj = nullptr;
        return kNoInterface;
    }
    *obj = static_cast<Vst::IParameterChanges*> (this);
    addRef();
    return kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    // The queue stays owned by this object and no reference is added for the caller.
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t> (index)] : nullptr;
}

Module& Module::get()
{
    // Constructed on the first call and shared from then on. If the constructor throws, the next
    // call tries again.
    static Module module;
    return module;
}

Module::Module()
{
    const std::string binary = std::string (KESTRUM_TEST_BUNDLE) + "/Contents/x86_64-linux/Corvane Kestrum.so";
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test.
    void* handle = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error (std::string ("cannot load the module: ") + dlerror());

    using Entry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*) ();
    auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
    // The entry function has to run before the factory is asked for, and the short circuit keeps
    // it from being called unless both symbols were found.
    if (entry == nullptr || getFactory == nullptr || ! entry (handle))
        throw std::runtime_error ("the module's entry points failed");

    pluginFactory = getFactory();
    // The search doesn't stop at a match, so the last audio effect class listed is the one used.
    for (int32 i = 0; pluginFactory != nullptr && i < pluginFactory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (pluginFactory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            std::memcpy (componentId, info.cid, sizeof (TUID));
    }
}

Instance::Instance()
{
    auto* factory = Module::get().factory();
    void* object = nullptr;
    if (factory->createInstance (Module::get().componentClass(), Vst::IComponent::iid, &object) != kResultOk)
        throw std::runtime_error ("the factory made no component");
    component = static_cast<Vst::IComponent*> (object);
    component->initialize (nullptr);
    processor = query<Vst::IAudioProcessor> (component);

    // The controller is a class of its own, and the component names which one belongs to it.
    TUID controllerId {};
    component->getControllerClassId (controllerId);
    object = nullptr;
    if (factory->createInstance (controllerId, Vst::IEditController::iid, &object) != kResultOk)
        throw std::runtime_error ("the factory made no controller");
    controller = static_cast<Vst::IEditController*> (object);
    controller->initialize (nullptr);

    componentPoint = query<Vst::IConnectionPoint> (component);
    controllerPoint = query<Vst::IConnectionPoint> (controller);
    // Connected both ways, so that either side can send messages to the other.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        std::string title;
        // Narrows UTF-16 unit by unit, which keeps ASCII titles intact. If two parameters share a
        // title, the later id replaces the earlier.
        for (const auto* c = info.title; *c != 0; ++c)
            title += static_cast<char> (*c);
        parameterIds[title] = info.id;
    }
}

// Processing stops before deactivation, and the two halves are disconnected while both still
// exist. Each is terminated before its last reference is released.
Instance::~Instance()
{
    processor->setProcessing (false);
    component->setActive (false);
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    controller->release();
    processor->release();
    component->terminate();
    component->release();
}

tresult Instance::setup (double rate, int32 maximumBlock, int32 sampleSize)
{
    Vst::ProcessSetup setup { Vst::kRealtime, sampleSize, maximumBlock, rate };
    return processor->setupProcessing (setup);
}

tresult Instance::activate (double rate, int32 maximumBlock)
{
    // Setup has to come while the component is inactive, and buses are switched on before it is
    // activated. A failed setup or activation is returned at once and skips what follows.
    if (const auto result = setup (rate, maximumBlock); result != kResultOk)
        return result;
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    if (const auto result = component->setActive (true); result != kResultOk)
        return result;
    processor->setProcessing (true);
    return kResultOk;
}

std::vector<uint8_t> Instance::state()
{
    TestStream stream;
    component->getState (&stream);
    return stream.data();
}

// Only the component receives the bytes; the controller isn't told of them here.
tresult Instance::loadState (std::vector<uint8_t> bytes, TestStream::Behaviour how)
{
    TestStream stream (std::move (bytes), how);
    return component->setState (&stream);
}

// Outputs start at 7.0, above the limit outputIsFinite accepts, so a sample the plug-in leaves
// unwritten is noticed. A negative numSamples gives empty buffers but is still passed on unchanged
// in the process data.
Block::Block (int32 inputChannels, int32 outputChannels, int32 numSamples)
    : inputSamples (static_cast<size_t> (inputChannels), std::vector<float> (static_cast<size_t> (std::max (numSamples, 0)))),
      outputSamples (static_cast<size_t> (outputChannels), std::vector<float> (static_cast<size_t> (std::max (numSamples, 0)), 7.0f))
{
    for (auto& channel : inputSamples)
        inputPointers.push_back (channel.data());
    for (auto& channel : outputSamples)
        outputPointers.push_back (channel.data());
    // The pointer lists are handed over only once filled, since growing them could move their
    // storage.
    input.numChannels = inputChannels;
    input.channelBuffers32 = inputPointers.data();
    output.numChannels = outputChannels;
    output.channelBuffers32 = outputPointers.data();

    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
}

void Block::fill (float (*signal) (int32 channel, int32 index))
{
    for (size_t ch = 0; ch < inputSamples.size(); ++ch)
        for (size_t i = 0; i < inputSamples[ch].size(); ++i)
            inputSamples[ch][i] = signal (static_cast<int32> (ch), static_cast<int32> (i));
}

bool Block::outputIsFinite() const
{
    for (const auto& channel : outputSamples)
        for (const auto sample : channel)
            if (! std::isfinite (sample) || sample > 1.0f || sample < -0.9f)
                return false;
    return true;
}

} // namespace kestrum::raw
