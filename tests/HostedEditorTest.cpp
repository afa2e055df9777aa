// The real editor of the built module, in a real window on a virtual X
// server, driven by the host tool as a user would drive it.

#include "TestSupport.h"

namespace kestrum::test
{
namespace
{
    // A private X server for the tests. Xvfb picks a free display number
    // itself and writes it to its standard output once it accepts clients.
    class VirtualDisplay
    {
    public:
        explicit VirtualDisplay (int depth = 24)
        {
            if (! server.start ({ "Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x" + juce::String (depth), "-nolisten", "tcp" },
                                juce::ChildProcess::wantStdOut))
                return;
            juce::String number;
            char c = 0;
            while (server.readProcessOutput (&c, 1) == 1 && c != '\n')
                number += juce::String::charToString (static_cast<juce::juce_wchar> (c));
            if (number.trim().containsOnly ("0123456789") && number.trim().isNotEmpty())
                name = ":" + number.trim();
        }

        ~VirtualDisplay() { server.kill(); }

        juce::String name;

    private:
        juce::ChildProcess server;
    };

    ProcessRun runUnder (const juce::String& display, const juce::StringArray& arguments)
    {
        juce::StringArray command { "env" };
        if (display.isEmpty())
            command.add ("-u");
        command.add (display.isEmpty() ? "DISPLAY" : "DISPLAY=" + display);
        command.addArray (hostToolCommand (arguments));
        return runProcess (command);
    }

    class HostedEditor : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
        static void TearDownTestSuite() { display.reset(); }

        void SetUp() override
        {
            ASSERT_TRUE (display->name.isNotEmpty()) << "Xvfb did not start";
            folder.createDirectory();
        }
        void TearDown() override { folder.deleteRecursively(); }

        // Takes a snapshot after the given actions; returns the tool's report.
        juce::var snapshot (const juce::String& name, const juce::StringArray& arguments)
        {
            juce::StringArray command { "snapshot", "--json", "--png", file (name).getFullPathName() };
            command.addArray (arguments);
            const auto run = runUnder (display->name, command);
            EXPECT_EQ (run.exitCode, 0) << run.output;
            return juce::JSON::parse (run.output);
        }

        juce::Image image (const juce::String& name) { return juce::ImageFileFormat::loadFrom (file (name)); }
        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

        static std::unique_ptr<VirtualDisplay> display;
        juce::File folder = juce::File::createTempFile ("kestrum-editor-test");
    };

    std::unique_ptr<VirtualDisplay> HostedEditor::display;

    float brightness (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness(); }

    float recordFloat (const juce::File& state, size_t offset)
    {
        juce::MemoryBlock record;
        if (! state.loadFileAsData (record) || record.getSize() < offset + 4)
            return std::numeric_limits<float>::quiet_NaN();
        float value = 0.0f;
        std::memcpy (&value, record.begin() + offset, 4);
        return value;
    }

    constexpr size_t lowPassOffset = 40; // the eleventh float of the record

    struct KeyedEntry
    {
        const char* name;
        const char* typed;
        const char* key;
        float lowPass;
    };

    class HostedTyping : public HostedEditor,
                         public testing::WithParamInterface<KeyedEntry>
    {
    };
} // namespace

TEST_F (HostedEditor, OpensAtEightHundredBySixHundredWithTheFaceplateDrawn)
{
    const auto report = snapshot ("editor.png", {});
    EXPECT_EQ (static_cast<int> (report["width"]), 800);
    EXPECT_EQ (static_cast<int> (report["height"]), 600);

    const auto shot = image ("editor.png");
    ASSERT_EQ (shot.getWidth(), 800);
    ASSERT_EQ (shot.getHeight(), 600);

    EXPECT_GT (brightness (shot, 237, 100), 0.55f);   // the light metal plate
    EXPECT_LT (brightness (shot, 15, 300), 0.2f);     // the dark background beside it
    EXPECT_GT (brightness (shot, 100, 127), 0.8f);    // the caption strip
    const auto lit = shot.getPixelAt (79, 507);       // a lit bypass button: orange-red over its printed disc
    EXPECT_GT (lit.getRed(), 150);
    EXPECT_GT (lit.getRed(), 2 * lit.getGreen());
    const auto brown = shot.getPixelAt (103, 475);    // a Q knob's brown ring round its cap
    EXPECT_NEAR (brown.getRed(), 96, 12);
    EXPECT_NEAR (brown.getGreen(), 52, 12);
    EXPECT_NEAR (brown.getBlue(), 28, 12);

    float brightest = 0.0f; // the version line, white on the dark background
    for (int y = 12; y < 38; ++y)
        for (int x = 12; x < 100; ++x)
            brightest = std::max (brightest, brightness (shot, x, y));
    EXPECT_GT (brightest, 0.8f);
}

TEST_F (HostedEditor, RefusesToBeResized)
{
    const auto report = snapshot ("resized.png", { "--resize", "1000,700" });
    EXPECT_EQ (static_cast<int> (report["width"]), 800);
    EXPECT_EQ (static_cast<int> (report["height"]), 600);
}

// Real clicks, a double-click and a drag on the real editor reach the
// parameters, and the buttons light accordingly.
TEST_F (HostedEditor, ClicksAndDragsChangeTheParameters)
{
    snapshot ("before.png", {});
    const auto state = file ("after.state");
    snapshot ("after.png", { "--set", "lowbellgain=6", "--click", "532,92", "--click", "79,507",
                             "--double-click", "155,338", "--drag", "318,194,318,150", "--save", state.getFullPathName() });

    juce::MemoryBlock record;
    ASSERT_TRUE (state.loadFileAsData (record));
    ASSERT_GE (record.getSize(), 53u);
    EXPECT_EQ (recordFloat (state, 0), 0.0f);        // low gain double-clicked back to its default
    EXPECT_GT (recordFloat (state, 16), 2500.0f);    // mid frequency dragged up
    EXPECT_EQ (record[48], 1);           // gain stage on
    EXPECT_EQ (record[49], 1);           // low band bypassed
    EXPECT_EQ (record[50], 0);

    const auto before = image ("before.png");
    const auto after = image ("after.png");
    // Lit and unlit read apart at a glance: a lamp that is off is clearly darker.
    EXPECT_GT (brightness (after, 532, 92), brightness (before, 532, 92) + 0.2f);  // the gain stage lit
    EXPECT_LT (brightness (after, 79, 507), brightness (before, 79, 507) - 0.2f);  // the low band dark
}

// Real keys on the real window: a click on the low-pass knob's bottom
// centre opens its (undrawn) value box; what is typed there is committed by
// Return or by the focus moving on. Only text that reads as a value sets it.
TEST_P (HostedTyping, OnlyAValueTypedIntoAKnobSetsIt)
{
    const auto state = file ("typed.state");
    snapshot ("typed.png", { "--click", "642,244", "--type", GetParam().typed, "--key", GetParam().key,
                             "--save", state.getFullPathName() });
    EXPECT_EQ (recordFloat (state, lowPassOffset), GetParam().lowPass);
}

INSTANTIATE_TEST_SUITE_P (Table, HostedTyping, testing::Values (
    KeyedEntry { "StraySpaceThenTab", " ", "Tab", 22000.0f },
    KeyedEntry { "WordThenReturn", "abc", "Return", 22000.0f },
    KeyedEntry { "KiloThenReturn", "2.5k", "Return", 2500.0f },
    KeyedEntry { "KiloHertzThenTab", "5 kHz", "Tab", 5000.0f },
    KeyedEntry { "EscapeCancels", "5000", "Escape", 22000.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// Tab walks round the five lit buttons and nothing else. A click lights the
// low band's bypass and gives it the focus; ten presses of Tab then Return
// then toggle each button twice, so every setting ends as the click left
// it. A walk that reached the hidden list would toggle what is there.
TEST_F (HostedEditor, TabAndReturnReachOnlyWhatIsVisible)
{
    const auto state = file ("tabbed.state");
    juce::StringArray steps { "--click", "79,507" };
    for (int i = 0; i < 10; ++i)
        steps.addArray ({ "--key", "Tab", "--key", "Return" });
    steps.addArray ({ "--save", state.getFullPathName() });
    snapshot ("tabbed.png", steps);

    GainProcessor clicked;
    clicked.parameters.toggle ("lowbellBypass")->setValueNotifyingHost (1.0f);
    juce::MemoryBlock expected, saved;
    clicked.getStateInformation (expected);
    ASSERT_TRUE (state.loadFileAsData (saved));
    // The file is the record, then the framework's trailer.
    ASSERT_GE (saved.getSize(), expected.getSize());
    EXPECT_EQ (juce::MemoryBlock (saved.getData(), expected.getSize()), expected);
}

// A screen the tool cannot read is an error, never a black picture.
TEST (HostedSnapshot, AnEightBitScreenIsRefused)
{
    VirtualDisplay display (8);
    ASSERT_TRUE (display.name.isNotEmpty()) << "Xvfb did not start";
    const auto png = juce::File::createTempFile (".png");
    const auto run = runUnder (display.name, { "snapshot", "--png", png.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("bits deep")) << run.output;
    EXPECT_FALSE (png.exists());
}

TEST_F (HostedEditor, SnapshotWithoutADisplayIsAOneLineError)
{
    const auto run = runUnder ({}, { "snapshot", "--png", file ("none.png").getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("DISPLAY")) << run.output;
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1);
    EXPECT_FALSE (file ("none.png").exists());
}

} // namespace kestrum::test
