/*
 * Reads what a VST3 module says about itself without creating a plug-in instance. readFactory()
 * finds the binary inside the bundle, loads it through OpenModule, asks the exported
 * GetPluginFactory for the factory and copies its texts and class list into plain structs. The
 * copies matter because the module is unloaded on return. Each failure before the factory is in
 * hand returns an empty result with its own message.
 */
#include "FactoryReader.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>

#include <cstring>

namespace kestrum::host
{
namespace
{
    using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();
    using ModuleEntryFunction = bool (*) (void*);
    using ModuleExitFunction = bool (*) ();
    using InitDllFunction = bool (*) ();

    // The SDK's text fields are fixed arrays, and one filled to its capacity may have no
    // terminator; strnlen() stops the read at the field's end.
    juce::String fromFixed (const char* text, size_t capacity)
    {
        return juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, capacity)));
    }

    // Linux modules want ModuleEntry before anything else and ModuleExit
    // last; Windows modules InitDll and ExitDll.
    class OpenModule
    {
    public:
        explicit OpenModule (const juce::File& binary)
        {
            if (! library.open (binary.getFullPathName()))
                return;

            // A module that exports neither entry function counts as entered, since there is
            // nothing to call. One whose entry function returns false stays unentered, and
            // isOpen() reports it as not loaded.
            if (auto entry = reinterpret_cast<ModuleEntryFunction> (library.getFunction ("ModuleEntry")))
                entered = entry (library.getNativeHandle());
            else if (auto init = reinterpret_cast<InitDllFunction> (library.getFunction ("InitDll")))
                entered = init();
            else
                entered = true;
        }

        ~OpenModule()
        {
            // The exit function is called only after a successful entry, and before close(), while
            // its code is still mapped.
            if (entered)
            {
                if (auto exitFunction = reinterpret_cast<ModuleExitFunction> (library.getFunction ("ModuleExit")))
                    exitFunction();
                else if (auto exitDll = reinterpret_cast<ModuleExitFunction> (library.getFunction ("ExitDll")))
                    exitDll();
            }
            library.close();
        }

        bool isOpen() const { return library.getNativeHandle() != nullptr && entered; }
        void* function (const char* name) { return library.getFunction (name); }

    private:
        juce::DynamicLibrary library;
        bool entered = false;
    };
} // namespace

// A path that is already a file is returned as it is. For a folder, the module carries the
// bundle's own name: X.vst3 leads to X plus the suffix under Contents.
juce::File moduleBinaryOf (const juce::File& bundle)
{
    if (! bundle.isDirectory())
        return bundle;
    // The build names the platform folder and the module's suffix.
    return bundle.getChildFile ("Contents").getChildFile (KESTRUM_VST3_PLATFORM_FOLDER)
        .getChildFile (bundle.getFileNameWithoutExtension() + KESTRUM_VST3_MODULE_SUFFIX);
}

juce::String classIdAsHex (const std::array<uint8_t, 16>& classId)
{
    // A group size of 1 puts a space between bytes, so the 16 bytes become 47 characters, such as
    // "0A 1B" for the first two.
    return juce::String::toHexString (classId.data(), static_cast<int> (classId.size()), 1).toUpperCase();
}

std::optional<FactoryInfo> readFactory (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return std::nullopt;
    }
    const auto binary = moduleBinaryOf (bundle);
    if (! binary.existsAsFile())
    {
        error = "no module binary at " + binary.getFullPathName();
        return std::nullopt;
    }

    // Declared before the factory pointers, so it is destroyed after them. In the other order
    // their releases would call into code already unloaded.
    OpenModule module (binary);
    if (! module.isOpen())
    {
        error = "the module did not load: " + binary.getFullPathName();
        return std::nullopt;
    }

    auto getFactory = reinterpret_cast<GetFactoryFunction> (module.function ("GetPluginFactory"));
    if (getFactory == nullptr)
    {
        error = "the module exports no GetPluginFactory: " + binary.getFullPathName();
        return std::nullopt;
    }

    // GetPluginFactory returns a counted reference, which owned() takes over, so it must not be
    // released by hand as well.
    Steinberg::IPtr<Steinberg::IPluginFactory> factory = Steinberg::owned (getFactory());
    if (factory == nullptr)
    {
        error = "GetPluginFactory returned no factory";
        return std::nullopt;
    }

    FactoryInfo info;
    Steinberg::PFactoryInfo factoryInfo {};
    factory->getFactoryInfo (&factoryInfo);
    info.vendor = fromFixed (factoryInfo.vendor, sizeof (factoryInfo.vendor));
    info.url = fromFixed (factoryInfo.url, sizeof (factoryInfo.url));
    info.email = fromFixed (factoryInfo.email, sizeof (factoryInfo.email));
    info.flags = factoryInfo.flags;

    // The pointer stays null when the factory lacks the newer interface, and the loop then falls
    // back to the basic class record.
    Steinberg::IPluginFactory2* factory2Raw = nullptr;
    factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2Raw));
    Steinberg::IPtr<Steinberg::IPluginFactory2> factory2 = Steinberg::owned (factory2Raw);

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        FactoryClass entry;
        if (factory2 != nullptr)
        {
            Steinberg::PClassInfo2 classInfo {};
            factory2->getClassInfo2 (i, &classInfo);
            entry.category = fromFixed (classInfo.category, sizeof (classInfo.category));
            entry.subCategories = fromFixed (classInfo.subCategories, sizeof (classInfo.subCategories));
            entry.name = fromFixed (classInfo.name, sizeof (classInfo.name));
            entry.vendor = fromFixed (classInfo.vendor, sizeof (classInfo.vendor));
            entry.version = fromFixed (classInfo.version, sizeof (classInfo.version));
            entry.sdkVersion = fromFixed (classInfo.sdkVersion, sizeof (classInfo.sdkVersion));
            std::memcpy (entry.classId.data(), classInfo.cid, entry.classId.size());
            entry.cardinality = classInfo.cardinality;
            entry.classFlags = classInfo.classFlags;
        }
        else
        {
            // The basic record has no subcategories, vendor, versions or flags, so those fields
            // keep their empty defaults.
            Steinberg::PClassInfo classInfo {};
            factory->getClassInfo (i, &classInfo);
            entry.category = fromFixed (classInfo.category, sizeof (classInfo.category));
            entry.name = fromFixed (classInfo.name, sizeof (classInfo.name));
            std::memcpy (entry.classId.data(), classInfo.cid, entry.classId.size());
            entry.cardinality = classInfo.cardinality;
        }
        info.classes.add (entry);
    }

    return info;
}

} // namespace kestrum::host
