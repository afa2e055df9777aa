// The cross-built Windows modules, checked from this machine: their DLL
// exports and version resource read from the files, and the modules hosted
// under Wine by the host tool cross-built with them, against the Linux
// module: the same identity, the same sound and the same saved state.

#include "ReferenceSettings.h"
#include "TestSupport.h"

namespace kestrum::test
{
namespace
{
    struct WindowsTarget
    {
        const char* name;
        const char* buildFolder;    // under the Windows build
        const char* platformFolder; // of the bundle
        const char* objdump;
        std::vector<const char*> exports;
    };

    const juce::File windowsBuild { KESTRUM_TEST_WINDOWS_BUILD };

    juce::File moduleOf (const WindowsTarget& target)
    {
        return windowsBuild.getChildFile ("Corvane Kestrum.vst3/Contents")
            .getChildFile (target.platformFolder)
            .getChildFile ("Corvane Kestrum.vst3");
    }

    juce::String windowsToolOf (const WindowsTarget& target)
    {
        return windowsBuild.getChildFile (target.buildFolder).getChildFile ("tools/kestrum-host.exe").getFullPathName();
    }

    // The Windows host tool under Wine, given the module of its own build.
    ProcessRun runWindowsTool (const WindowsTarget& target, const juce::StringArray& arguments)
    {
        juce::StringArray command { juce::String (KESTRUM_TEST_WINE_RUN), windowsToolOf (target),
                                    "--plugin=" + moduleOf (target).getFullPathName() };
        command.addArray (arguments);
        return runProcess (command);
    }

    ProcessRun runLinuxTool (const juce::StringArray& arguments) { return runProcess (hostToolCommand (arguments)); }

    juce::StringArray referenceSetOptions()
    {
        juce::StringArray options;
        for (const auto& s : referenceSettings)
            options.addArray ({ "--set", juce::String (s.id) + "=" + s.text });
        return options;
    }

    // One block of a version resource: a key, a value and nested blocks,
    // each starting on a 32-bit boundary.
    struct VersionBlock
    {
        juce::String key;
        juce::MemoryBlock value;
        bool isText = false;
        std::vector<VersionBlock> children;

        const VersionBlock* child (const juce::String& name) const
        {
            for (const auto& c : children)
                if (c.key.equalsIgnoreCase (name))
                    return &c;
            return nullptr;
        }

        juce::String text() const
        {
            return juce::String (juce::CharPointer_UTF16 (static_cast<const juce::CharPointer_UTF16::CharType*> (value.getData())),
                                 value.getSize() / 2).trimCharactersAtEnd (juce::String::charToString (0));
        }
    };

    size_t aligned (size_t offset) { return (offset + 3) & ~size_t (3); }

    uint16_t word16 (const uint8_t* p) { return static_cast<uint16_t> (p[0] | (p[1] << 8)); }
    uint32_t word32 (const uint8_t* p) { return static_cast<uint32_t> (word16 (p) | (word16 (p + 2) << 16)); }

    std::optional<VersionBlock> parseVersionBlock (const uint8_t* data, size_t available)
    {
        if (available < 6)
            return std::nullopt;
        const size_t length = word16 (data);
        const size_t valueLength = word16 (data + 2);
        if (length < 6 || length > available)
            return std::nullopt;

        VersionBlock block;
        block.isText = word16 (data + 4) == 1;
        size_t offset = 6;
        juce::String key;
        while (offset + 1 < length && word16 (data + offset) != 0)
        {
            key += juce::String::charToString (static_cast<juce::juce_wchar> (word16 (data + offset)));
            offset += 2;
        }
        block.key = key;
        offset = aligned (offset + 2);

        const size_t valueBytes = block.isText ? valueLength * 2 : valueLength;
        if (offset + valueBytes > length)
            return std::nullopt;
        block.value.append (data + offset, valueBytes);
        offset = aligned (offset + valueBytes);

        while (offset < length)
        {
            auto child = parseVersionBlock (data + offset, length - offset);
            if (! child.has_value())
                return std::nullopt;
            offset = aligned (offset + word16 (data + offset));
            block.children.push_back (std::move (*child));
        }
        return block;
    }
} // namespace

class WindowsModule : public testing::TestWithParam<WindowsTarget>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (moduleOf (GetParam()).existsAsFile()) << moduleOf (GetParam()).getFullPathName();
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder = juce::File::createTempFile ("kestrum-windows-test");
};

// The module hosted by the Windows tool under Wine. Where the system runs no
// 32-bit programs, the x86 tool cannot start: the run says why (exit 77) and
// the test is skipped with that reason; the file checks above still run.
class WindowsModuleUnderWine : public WindowsModule
{
protected:
    void SetUp() override
    {
        WindowsModule::SetUp();
        if (HasFatalFailure())
            return;
        const auto probe = runProcess ({ KESTRUM_TEST_WINE_RUN, "--check", windowsToolOf (GetParam()) });
        if (probe.exitCode == 77)
            GTEST_SKIP() << probe.output;
        ASSERT_EQ (probe.exitCode, 0) << probe.output;
    }
};

TEST_P (WindowsModule, ExportsTheEntryPointsAndNeedsNoRuntimeBesideIt)
{
    const auto run = runProcess ({ GetParam().objdump, "-p", moduleOf (GetParam()).getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::StringArray exported, imported;
    bool inNameTable = false;
    for (const auto& line : juce::StringArray::fromLines (run.output))
    {
        if (line.contains ("[Ordinal/Name Pointer] Table"))
            inNameTable = true;
        else if (inNameTable && line.trim().startsWithChar ('['))
            exported.add (line.fromFirstOccurrenceOf ("]", false, false).trim());
        else if (inNameTable)
            inNameTable = false;
        if (line.contains ("DLL Name:"))
            imported.add (line.fromFirstOccurrenceOf ("DLL Name:", false, false).trim().toLowerCase());
    }

    for (const auto* name : GetParam().exports)
        EXPECT_TRUE (exported.contains (name)) << name << " is not exported; exports: " << exported.joinIntoString (", ");

    // Linked statically: only the system's own DLLs (no MinGW runtime, no
    // zlib, libpng or libjpeg DLL) need be found beside the module.
    ASSERT_FALSE (imported.isEmpty());
    for (const auto& dll : imported)
        EXPECT_FALSE (dll.startsWith ("lib") || dll.startsWith ("zlib")) << dll;
}

// GCC keeps the Win64 stack at 16-byte alignment and does not realign it
// for wider spills, so an aligned move of a 32- or 64-byte register to or
// from the stack would fault on Windows only, with some callers' stacks.
// (The 32-bit module has no wide code; it is checked all the same.)
TEST_P (WindowsModule, SpillsNoWideRegisterWithAnAlignedMove)
{
    const auto run = runProcess ({ "bash", "-c",
                                   "\"$1\" -d --no-show-raw-insn \"$2\" | grep -E "
                                   "'vmov(ap[sd]|dqa(32|64)?|ntp[sd]|ntdqa?) .*(%[yz]mm[0-9]+,.*\\(%[re][sb]p|\\(%[re][sb]p.*,%[yz]mm)' "
                                   "| head -n 5; echo \"disassembled: ${PIPESTATUS[0]}\"",
                                   "bash", GetParam().objdump, moduleOf (GetParam()).getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output.trim(), "disassembled: 0") << "aligned wide moves on the stack:\n" << run.output;
}

TEST_P (WindowsModule, CarriesTheVersionResource)
{
    const auto run = runProcess ({ "wrestool", "-x", "-R", "--type=16", "--name=1", "-o", folder.getFullPathName(),
                                   moduleOf (GetParam()).getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto extracted = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (extracted.size(), 1) << run.output;
    juce::MemoryBlock resource;
    ASSERT_TRUE (extracted.getFirst().loadFileAsData (resource));

    const auto root = parseVersionBlock (static_cast<const uint8_t*> (resource.getData()), resource.getSize());
    ASSERT_TRUE (root.has_value());
    EXPECT_EQ (root->key, "VS_VERSION_INFO");

    // The fixed part: signature, structure version, file and product versions.
    ASSERT_GE (root->value.getSize(), 52u);
    const auto* fixed = static_cast<const uint8_t*> (root->value.getData());
    EXPECT_EQ (word32 (fixed), 0xFEEF04BDu);
    EXPECT_EQ (word32 (fixed + 8), 0x00010000u);  // file version 1.0
    EXPECT_EQ (word32 (fixed + 12), 0x00000000u); //              .0.0
    EXPECT_EQ (word32 (fixed + 16), 0x00000000u); // product version 0.0
    EXPECT_EQ (word32 (fixed + 20), 0x00000000u); //                 .0.0

    const auto* strings = root->child ("StringFileInfo");
    ASSERT_NE (strings, nullptr);
    const auto* table = strings->child ("040904E4"); // US English, code page 1252
    ASSERT_NE (table, nullptr);
    for (const auto& [key, expected] : { std::pair { "CompanyName", "Corvane Plugins" },
                                         std::pair { "FileDescription", "Corvane Kestrum" },
                                         std::pair { "FileVersion", "1.0" },
                                         std::pair { "ProductName", "Corvane Kestrum" },
                                         std::pair { "ProductVersion", "1.0" } })
    {
        const auto* entry = table->child (key);
        ASSERT_NE (entry, nullptr) << key;
        EXPECT_EQ (entry->text(), expected) << key;
    }

    const auto* variables = root->child ("VarFileInfo");
    ASSERT_NE (variables, nullptr);
    const auto* translation = variables->child ("Translation");
    ASSERT_NE (translation, nullptr);
    ASSERT_EQ (translation->value.getSize(), 4u);
    const auto* languages = static_cast<const uint8_t*> (translation->value.getData());
    EXPECT_EQ (word16 (languages), 0x0409);
    EXPECT_EQ (word16 (languages + 2), 1252);
}

// Hosted under Wine: the class ids in the Windows byte order (GUID order for
// the first words), and otherwise what the Linux module announces.
TEST_P (WindowsModuleUnderWine, AnnouncesTheSameIdentityInTheWindowsByteOrder)
{
    const auto windows = runWindowsTool (GetParam(), { "info", "--json" });
    ASSERT_EQ (windows.exitCode, 0) << windows.output;
    const auto onLinux = runLinuxTool ({ "info", "--json" });
    ASSERT_EQ (onLinux.exitCode, 0) << onLinux.output;

    const auto windowsInfo = juce::JSON::parse (windows.output);
    const auto linuxInfo = juce::JSON::parse (onLinux.output);
    const auto* classes = windowsInfo["classes"].getArray();
    ASSERT_NE (classes, nullptr);
    ASSERT_EQ (classes->size(), 2);
    EXPECT_EQ ((*classes)[0]["classId"].toString(), "01 EF CD AB 82 91 EB FA 43 72 76 6E 4B 73 74 72");
    EXPECT_EQ ((*classes)[1]["classId"].toString(), "01 EF CD AB 34 12 CD AB 43 72 76 6E 4B 73 74 72");

    for (const auto* key : { "name", "vendor", "version", "category", "subCategories", "sdkVersion" })
        EXPECT_EQ ((*classes)[0][key].toString(), linuxInfo["classes"][0][key].toString()) << key;
    EXPECT_EQ (juce::JSON::toString (windowsInfo["parameters"]), juce::JSON::toString (linuxInfo["parameters"]));
    EXPECT_EQ (juce::JSON::toString (windowsInfo["latency"]), juce::JSON::toString (linuxInfo["latency"]));
}

// The reference settings through the Windows module under Wine and through
// the Linux module: the same double-precision chain, the same sound (the
// two C libraries' sines and powers differ only in their last bits).
TEST_P (WindowsModuleUnderWine, SoundsAsTheLinuxModule)
{
    for (const auto* signal : { "noise", "sine" })
    {
        SCOPED_TRACE (signal);
        juce::StringArray render { "render", "--signal", signal, "--frequency", "440", "--amplitude", "0.4",
                                   "--seed", "21", "--samples", "24000", "--rate", "48000", "--block", "256" };
        render.addArray (referenceSetOptions());

        auto windowsRender = render;
        windowsRender.addArray ({ "--out", file ("windows.wav").getFullPathName() });
        const auto windows = runWindowsTool (GetParam(), windowsRender);
        ASSERT_EQ (windows.exitCode, 0) << windows.output;

        auto linuxRender = render;
        linuxRender.addArray ({ "--out", file ("onLinux.wav").getFullPathName() });
        const auto onLinux = runLinuxTool (linuxRender);
        ASSERT_EQ (onLinux.exitCode, 0) << onLinux.output;

        const auto fromWindows = readWavFile (file ("windows.wav"));
        const auto fromLinux = readWavFile (file ("onLinux.wav"));
        ASSERT_EQ (fromWindows.getNumChannels(), 2);
        ASSERT_EQ (fromWindows.getNumChannels(), fromLinux.getNumChannels());
        ASSERT_EQ (fromWindows.getNumSamples(), fromLinux.getNumSamples());

        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < fromLinux.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (fromWindows.getSample (ch, i) - fromLinux.getSample (ch, i)));
        EXPECT_LE (largest, 1.0e-6f);
        EXPECT_GT (fromLinux.getRMSLevel (0, 4800, 4800), 0.01f);
    }
}

// A project saved on one system opens on the other with every setting, and
// saves again to the same bytes.
TEST_P (WindowsModuleUnderWine, StateCrossesBetweenWindowsAndLinuxByteForByte)
{
    juce::StringArray save { "state", "save", file ("windows.state").getFullPathName() };
    save.addArray (referenceSetOptions());
    save.addArray ({ "--set", "highbellBypass=on" });
    const auto saved = runWindowsTool (GetParam(), save);
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    const auto onLinux = runLinuxTool ({ "state", "load", file ("windows.state").getFullPathName(),
                                       "--save", file ("onLinux.state").getFullPathName() });
    ASSERT_EQ (onLinux.exitCode, 0) << onLinux.output;
    const auto windows = runWindowsTool (GetParam(), { "state", "load", file ("onLinux.state").getFullPathName(),
                                                       "--save", file ("back.state").getFullPathName() });
    ASSERT_EQ (windows.exitCode, 0) << windows.output;

    juce::MemoryBlock fromWindows, fromLinux, back;
    ASSERT_TRUE (file ("windows.state").loadFileAsData (fromWindows));
    ASSERT_TRUE (file ("onLinux.state").loadFileAsData (fromLinux));
    ASSERT_TRUE (file ("back.state").loadFileAsData (back));
    EXPECT_EQ (fromWindows.getSize(), 113u);
    EXPECT_EQ (fromLinux, fromWindows);
    EXPECT_EQ (back, fromWindows);

    float lowGain = 0.0f;
    std::memcpy (&lowGain, fromWindows.getData(), 4);
    EXPECT_EQ (lowGain, 6.0f);
    EXPECT_EQ (fromWindows[48], 1); // the gain stage
    EXPECT_EQ (fromWindows[51], 1); // the high band bypassed
}

// A state whose trailer nests trees 10 000 and 100 000 deep (the value-tree
// reader once recursed until the stack ran out, and the Windows tool then
// exited 0 with no word) is refused with the reason.
TEST_P (WindowsModuleUnderWine, AStateOfDeeplyNestedTreesIsRefusedWithTheReason)
{
    ASSERT_EQ (runLinuxTool ({ "state", "save", file ("plain.state").getFullPathName() }).exitCode, 0);
    juce::MemoryBlock plain;
    ASSERT_TRUE (file ("plain.state").loadFileAsData (plain));
    for (const int depth : { 10000, 100000 })
    {
        juce::MemoryOutputStream tree;
        for (int level = 0; level <= depth; ++level)
        {
            tree.write ("a", 2);
            tree.writeCompressedInt (0);
            tree.writeCompressedInt (level < depth ? 1 : 0);
        }
        juce::MemoryOutputStream state;
        state.write (plain.getData(), 53);
        state.writeInt64 (0);
        state << tree.getMemoryBlock();
        state.writeInt64 (static_cast<juce::int64> (tree.getDataSize()));
        state.write ("JUCEPrivateData", 15);
        const auto crafted = file ("nested-" + juce::String (depth) + ".state");
        ASSERT_TRUE (crafted.replaceWithData (state.getData(), state.getDataSize()));

        const auto run = runWindowsTool (GetParam(), { "state", "load", crafted.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << depth << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("not a Corvane Kestrum state")) << run.output;
    }
}

const auto windowsTargets = testing::Values (
    WindowsTarget { "x86_64", "x86_64", "x86_64-win", "x86_64-w64-mingw32-objdump", { "GetPluginFactory", "InitDll", "ExitDll" } },
    WindowsTarget { "x86", "i686", "x86-win", "i686-w64-mingw32-objdump",
                    { "GetPluginFactory", "_GetPluginFactory@0", "InitDll", "ExitDll" } });
const auto targetName = [] (const auto& info) { return std::string (info.param.name); };
INSTANTIATE_TEST_SUITE_P (Targets, WindowsModule, windowsTargets, targetName);
INSTANTIATE_TEST_SUITE_P (Targets, WindowsModuleUnderWine, windowsTargets, targetName);

} // namespace kestrum::test
