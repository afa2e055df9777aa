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
        explicit VirtualDisplay (int depth = 24, const juce::String& size = "2048x1536")
        {
            if (! server.start ({ "Xvfb", "-displayfd", "1", "-screen", "0", size + "x" + juce::String (depth), "-nolisten", "tcp" },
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
        // The server has no window manager, and nothing the editor does may
        // cause a protocol error: a host that keeps Xlib's default handler
        // would end at the first.
        juce::var snapshot (const juce::String& name, const juce::StringArray& arguments)
        {
            juce::StringArray command { "snapshot", "--json", "--png", file (name).getFullPathName() };
            command.addArray (arguments);
            const auto run = runUnder (display->name, command);
            EXPECT_EQ (run.exitCode, 0) << run.output;
            const auto report = juce::JSON::parse (run.output);
            EXPECT_EQ (static_cast<int> (report["xProtocolErrors"]), 0) << run.output;
            return report;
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

// The host sizes the window; the plug-in holds it at 4:3 between 600 x 450
// and 1600 x 1200, and the faceplate fills it.
TEST_F (HostedEditor, TheHostResizesItWithinItsLimitsAtFourByThree)
{
    struct Resize
    {
        const char* asked;
        int width, height;
    };
    for (const auto& size : { Resize { "1200,900", 1200, 900 }, Resize { "1000,700", 934, 700 },
                              Resize { "3000,2000", 1600, 1200 }, Resize { "100,100", 600, 450 } })
    {
        const auto report = snapshot ("resized.png", { "--resize", size.asked });
        EXPECT_EQ (static_cast<int> (report["width"]), size.width) << size.asked;
        EXPECT_EQ (static_cast<int> (report["height"]), size.height) << size.asked;

        // A lit bypass button where the scale puts it.
        const auto shot = image ("resized.png");
        const float scale = static_cast<float> (size.width) / 800.0f;
        const auto lit = shot.getPixelAt (juce::roundToInt (79 * scale), juce::roundToInt (507 * scale));
        EXPECT_GT (lit.getRed(), 150) << size.asked;
        EXPECT_GT (lit.getRed(), 2 * lit.getGreen()) << size.asked;
    }
}

// The corner the user drags sizes the window the same way, at 4:3. (On a
// slow machine the last moves of the drag may merge, so the drag is
// measured as growing the window, not to the exact pixel.)
TEST_F (HostedEditor, DraggingTheCornerResizesIt)
{
    const auto report = snapshot ("dragged.png", { "--drag", "795,595,1195,895" });
    const auto width = static_cast<int> (report["width"]), height = static_cast<int> (report["height"]);
    EXPECT_GT (width, 1000);
    EXPECT_LE (width, 1200);
    EXPECT_NEAR (height, width * 3 / 4, 1);
}

// At twice the size the plate is drawn from its 1600 x 1200 artwork, not
// blown up from 800 x 600: an edge stays one pixel wide, so the squared
// steps between neighbouring pixels over the same stretch of faceplate add
// up to about twice as much (twice the edge length, each step as steep),
// where a blown-up picture would give about as much.
TEST_F (HostedEditor, IsSharpAtTwiceItsSize)
{
    snapshot ("small.png", {});
    snapshot ("large.png", { "--resize", "1600,1200" });
    const auto small = image ("small.png"), large = image ("large.png");
    auto roughness = [] (const juce::Image& shot, juce::Rectangle<int> area) {
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const double step = shot.getPixelAt (x + 1, y).getBrightness() - shot.getPixelAt (x, y).getBrightness();
                sum += step * step;
            }
        return sum;
    };
    const juce::Rectangle<int> caption { 90, 105, 140, 30 }; // "LOW FREQ" on the caption strip
    EXPECT_GT (roughness (large, caption * 2) / roughness (small, caption), 1.6);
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

// The keyboard alone, on the real window: a click on the bare plate gives
// the editor the keys, then Tab walks the faceplate as it reads (from the
// gain-stage button) and each key does its part on the control it reaches.
TEST_F (HostedEditor, TheKeyboardReachesAndSetsEveryControl)
{
    const auto state = file ("keyed.state");
    const char* keys[] = { "Tab", "space",             // the gain stage on
                           "Tab", "Up",                // low frequency: to the next hundredth of its travel
                           "Tab", "Delete",            // low gain (set to 6 first): back to its default
                           "Tab", "BackSpace",         // low Q (set to 5 first): the same
                           "Tab", "space",             // low band bypass
                           "Tab", "End",               // mid frequency: the top
                           "Tab", "Prior",             // mid gain: a tenth of its travel up
                           "Tab", "Home",              // mid Q: the bottom
                           "Tab", "Return",            // mid band bypass
                           "Tab", "Next",              // high frequency: to the next tenth down
                           "Tab", "shift+Down",        // high gain: one fine step down
                           "Tab", "Left",              // high Q: a hundredth down, on its step
                           "Tab",                      // high band bypass: left alone
                           "Tab", "Down",              // low-pass: a hundredth down
                           "Tab", "Prior",             // high-pass: a tenth up
                           "Tab", "Right",             // tone: a hundredth up, on its step
                           "Tab", "space",             // tone bypass
                           "shift+Tab", "Up" };        // back to the tone: a hundredth up again
    juce::StringArray steps { "--set", "lowbellgain=6", "--set", "lowbellbandwith=5", "--click", "20,300" };
    for (const auto* key : keys)
        steps.addArray ({ "--key", key });
    steps.addArray ({ "--save", state.getFullPathName() });
    snapshot ("keyed.png", steps);

    GainProcessor expected;
    const auto& p = expected.parameters;
    *p.gainStageOn = true;
    *p.lowBellFrequency = 86.0f;
    *p.lowBellBypass = true;
    *p.midBellFrequency = 10000.0f;
    *p.midBellGain = 3.0f;
    *p.midBellBandwidth = 0.2f;
    *p.midBellBypass = true;
    *p.highBellFrequency = 13600.0f;
    *p.highBellGain = -0.1f;
    *p.highBellBandwidth = 2.9f;
    *p.lowPassCutoff = 21800.0f;
    *p.highPassCutoff = 44.0f;
    *p.tiltGain = 0.2f;
    *p.toneBypass = true;
    juce::MemoryBlock saved;
    ASSERT_TRUE (state.loadFileAsData (saved));
    ASSERT_GE (saved.getSize(), 53u);
    for (size_t offset = 0; offset < 48; offset += 4) // the twelve floats, as far as a float step holds them
    {
        float want = 0.0f;
        juce::MemoryBlock record;
        expected.getStateInformation (record);
        std::memcpy (&want, record.begin() + offset, 4);
        EXPECT_NEAR (recordFloat (state, offset), want, 1.0e-3f) << "float at " << offset;
    }
    for (size_t offset = 48; offset < 53; ++offset)
    {
        juce::MemoryBlock record;
        expected.getStateInformation (record);
        EXPECT_EQ (saved[offset], record[offset]) << "switch at " << offset;
    }
}

// A click on a button or a knob does not take the keys from the host: the
// Space that follows (the host's transport key) changes nothing here.
TEST_F (HostedEditor, AClickLeavesTheKeysToTheHost)
{
    const auto state = file ("clicked.state");
    snapshot ("clicked.png", { "--click", "79,507", "--key", "space", "--click", "150,200", "--key", "Up", "--key", "Delete",
                               "--save", state.getFullPathName() });
    juce::MemoryBlock saved;
    ASSERT_TRUE (state.loadFileAsData (saved));
    ASSERT_GE (saved.getSize(), 53u);
    EXPECT_EQ (saved[49], 1);                       // the click's bypass stands
    EXPECT_EQ (recordFloat (state, 4), 85.0f);      // the low frequency untouched
}

// A screen the tool cannot read is an error, never a black picture.
// A size no screen holds is a usage error, before any window opens.
TEST_F (HostedEditor, AResizeBeyondAnyScreenIsAUsageError)
{
    for (const auto* size : { "40000,30000", "2147483647,2147483647", "0,600" })
    {
        const auto run = runUnder (display->name, { "snapshot", "--png", file ("huge.png").getFullPathName(), "--resize", size });
        EXPECT_EQ (run.exitCode, 2) << size << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("--resize takes")) << run.output;
        EXPECT_FALSE (file ("huge.png").exists());
    }
}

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

// The X display the environment names is opened with the first window and
// not before: a render makes no connection to the X server, a snapshot does.
TEST_F (HostedEditor, OnlyAWindowOpensTheDisplay)
{
    const auto connectionsOf = [] (const juce::StringArray& arguments) {
        juce::StringArray command { "env", "DISPLAY=" + display->name, "strace", "-f", "-qq", "-e", "trace=connect" };
        command.addArray (hostToolCommand (arguments));
        const auto run = runProcess (command);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return run.output.contains (".X11-unix/X" + display->name.substring (1));
    };
    EXPECT_FALSE (connectionsOf ({ "render", "--signal", "noise", "--samples", "4800", "--out", file ("quiet.wav").getFullPathName() }))
        << "a render connected to the X server";
    EXPECT_FALSE (connectionsOf ({ "info" })) << "info connected to the X server";
    EXPECT_TRUE (connectionsOf ({ "snapshot", "--png", file ("shown.png").getFullPathName() })) << "the editor never reached the X server";
}

// A window larger than the screen (xvfb-run's is 1280 x 1024) cannot be
// read: the snapshot says so and how to give the server a larger screen.
TEST (HostedSnapshot, AWindowLargerThanTheScreenIsRefusedWithWhatToDo)
{
    VirtualDisplay display (24, "1280x1024");
    ASSERT_TRUE (display.name.isNotEmpty()) << "Xvfb did not start";
    const auto png = juce::File::createTempFile (".png");
    const auto run = runUnder (display.name, { "snapshot", "--png", png.getFullPathName(), "--resize", "1600,1200" });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("does not fit the X screen (1280 x 1024)")) << run.output;
    EXPECT_TRUE (run.output.contains ("-screen 0 2048x1536x24")) << run.output;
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
