// A host of the LV2 UI on LV2's C interface and Xlib alone, as the barest
// embedding hosts are: it gives the editor a parent window of its own on a
// private X server, the plug-in instance, a resize callback, a touch callback
// and the screen's scale factor, and calls the UI's idle interface as its
// event loop. The UI takes only the scale factors a screen can have, and
// hands what the editor changes to the host as port values.

#include "tests/raw/RawLv2Module.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h> // after the test framework, whose names Xlib's macros would take
#include <X11/extensions/XTest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kestrum::test
{
namespace
{
    struct Size
    {
        int width = 0, height = 0;
        bool operator== (const Size& other) const { return width == other.width && height == other.height; }
    };

    std::ostream& operator<< (std::ostream& out, const Size& size) { return out << size.width << " x " << size.height; }

    // What the UI told the host, in order: a port's new value, or a touch.
    struct Message
    {
        enum Kind { value, touchStarts, touchEnds } kind;
        uint32_t port;
        float number;
    };

    // The ports as the bundle's dsp.ttl numbers them.
    constexpr uint32_t lowBellGainPort = 10, lowBandBypassPort = 21;

    // One plug-in instance and its UI in a parent window.
    class UiHost
    {
    public:
        explicit UiHost (std::optional<float> scaleFactor)
        {
            if (module.descriptor == nullptr || display == nullptr)
                return;
            const LV2_Feature* pluginFeatures[] { &mapFeature, nullptr };
            plugin = module.descriptor->instantiate (module.descriptor, 48000.0, KESTRUM_TEST_LV2_BUNDLE, pluginFeatures);
            const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (module.handle, "lv2ui_descriptor"));
            ui = uiEntry != nullptr ? uiEntry (0) : nullptr;
            if (plugin == nullptr || ui == nullptr)
                return;

            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
            XMapWindow (display, parent);
            XSync (display, False);

            if (scaleFactor.has_value())
            {
                scaleValue = *scaleFactor;
                options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_UI__scaleFactor), sizeof (float), urids.map (LV2_ATOM__Float), &scaleValue };
            }
            LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, plugin };
            LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
            LV2_Feature resizeFeature { LV2_UI__resize, &resize };
            LV2_Feature touchFeature { LV2_UI__touch, &touch };
            LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
            const LV2_Feature* uiFeatures[] { &mapFeature, &instanceFeature, &parentFeature, &resizeFeature, &touchFeature, &optionsFeature, nullptr };
            LV2UI_Widget widget = nullptr;
            handle = ui->instantiate (ui, module.descriptor->URI, KESTRUM_TEST_LV2_BUNDLE,
                                      [] (LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol, const void* data) {
                                          if (protocol == 0 && size == sizeof (float))
                                              static_cast<UiHost*> (self)->messages.push_back ({ Message::value, port, *static_cast<const float*> (data) });
                                      },
                                      this, &widget, uiFeatures);
            // As an embedding host does, the widget is shown at the size the
            // UI asked for.
            if (handle != nullptr && widget != nullptr && asked.has_value())
            {
                XResizeWindow (display, reinterpret_cast<Window> (widget), static_cast<unsigned> (asked->width), static_cast<unsigned> (asked->height));
                XMapRaised (display, reinterpret_cast<Window> (widget));
                XSync (display, False);
            }
            idle();
        }

        ~UiHost()
        {
            if (handle != nullptr)
                ui->cleanup (handle);
            if (parent != 0)
                XDestroyWindow (display, parent);
            if (plugin != nullptr)
                module.descriptor->cleanup (plugin);
            if (display != nullptr)
                XCloseDisplay (display);
        }

        bool started() const { return handle != nullptr; }

        // Gives the UI its turns, as a host's event loop does.
        void idle()
        {
            const auto* interface = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
            for (int turn = 0; interface != nullptr && turn < 20; ++turn)
                interface->idle (handle);
        }

        // Tells the UI a new scale factor, as a host does when the window
        // moves to another screen.
        void setScaleFactor (float factor)
        {
            const auto* interface = static_cast<const LV2_Options_Interface*> (ui->extension_data (LV2_OPTIONS__interface));
            ASSERT_NE (interface, nullptr);
            float value = factor;
            const LV2_Options_Option given[] { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_UI__scaleFactor), sizeof (float), urids.map (LV2_ATOM__Float), &value },
                                              {} };
            interface->set (handle, given);
            idle();
        }

        // The size the UI last asked its host for.
        std::optional<Size> askedSize() const { return asked; }

        // A press, a move and a release of the first mouse button, as a user
        // makes them on the faceplate (in its pixels from the top left).
        void drag (int fromX, int fromY, int toX, int toY)
        {
            const auto at = [this] (int x, int y) {
                XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
                XSync (display, False);
                usleep (20000); // the editor's own connection reads the event
                idle();
            };
            at (fromX, fromY);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            at (fromX, fromY);
            for (int step = 1; step <= 10; ++step)
                at (fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            at (toX, toY);
        }

        // Restores a state text on this thread, the host's UI thread, as a
        // host loads a preset while the editor is open.
        bool restore (const std::string& text)
        {
            const auto* state = static_cast<const LV2_State_Interface*> (module.descriptor->extension_data (LV2_STATE__interface));
            struct Stored { UridMap* urids; const std::string* text; } stored { &urids, &text };
            return state->restore (plugin, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                auto& s = *static_cast<Stored*> (h);
                if (key != s.urids->map ((std::string (KESTRUM_TEST_LV2_URI) + ":StateString").c_str()))
                    return nullptr;
                *size = s.text->size() + 1;
                *type = s.urids->map (LV2_ATOM__String);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return s.text->c_str();
            }, &stored, 0, nullptr) == LV2_STATE_SUCCESS;
        }

        std::vector<Message> messages;

    private:
        Lv2Module module { KESTRUM_TEST_LV2_BUNDLE };
        UridMap urids;
        LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        Display* display = XOpenDisplay (nullptr);
        Window parent = 0;
        LV2_Handle plugin = nullptr;
        const LV2UI_Descriptor* ui = nullptr;
        LV2UI_Handle handle = nullptr;
        float scaleValue = 1.0f;
        std::array<LV2_Options_Option, 2> options {};
        std::optional<Size> asked;
        LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle self, int width, int height) {
            static_cast<UiHost*> (self)->asked = Size { width, height };
            return 0;
        } };
        LV2UI_Touch touch { this, [] (LV2UI_Feature_Handle self, uint32_t port, bool grabbed) {
            static_cast<UiHost*> (self)->messages.push_back ({ grabbed ? Message::touchStarts : Message::touchEnds, port, 0.0f });
        } };
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::vector<float> unusableFactors { 40.0f, 8.5f, 0.2f, 0.0f, -1.0f, nan, -nan, infinity, -infinity };
} // namespace

// The factor the host gives at the start scales the faceplate; one no
// screen has (NaN or 40 once crashed the host) is taken as none.
TEST (RawLv2UiHost, TakesTheScaleFactorItIsGivenIfAScreenCanHaveIt)
{
    struct Case
    {
        std::optional<float> factor;
        Size size;
    };
    std::vector<Case> cases { { std::nullopt, { 800, 600 } }, { 1.0f, { 800, 600 } }, { 1.5f, { 1200, 900 } }, { 0.25f, { 200, 150 } } };
    for (const auto factor : unusableFactors)
        cases.push_back ({ factor, { 800, 600 } });

    for (const auto& [factor, size] : cases)
    {
        const auto name = factor.has_value() ? std::to_string (*factor) : std::string ("none");
        UiHost host (factor);
        ASSERT_TRUE (host.started()) << name;
        ASSERT_TRUE (host.askedSize().has_value()) << name;
        EXPECT_EQ (*host.askedSize(), size) << name;
    }
}

// A factor the host changes later is taken in the same way: a usable one
// resizes the faceplate, any other is ignored and the size stays.
TEST (RawLv2UiHost, IgnoresALaterScaleFactorNoScreenHas)
{
    UiHost host (std::nullopt);
    ASSERT_TRUE (host.started());
    host.setScaleFactor (2.0f);
    ASSERT_TRUE (host.askedSize().has_value());
    EXPECT_EQ (*host.askedSize(), (Size { 1600, 1200 }));
    for (const auto factor : unusableFactors)
    {
        host.setScaleFactor (factor);
        EXPECT_EQ (*host.askedSize(), (Size { 1600, 1200 })) << factor;
    }
    host.setScaleFactor (1.0f);
    EXPECT_EQ (*host.askedSize(), (Size { 800, 600 }));
}

// What the editor changes reaches the host as the port's value, inside the
// touch a host records automation by: a drag up on the low gain knob, a
// click on the low band's bypass button.
TEST (RawLv2UiHost, HandsTheEditorsChangesToTheHostAsPortValues)
{
    UiHost host (std::nullopt);
    ASSERT_TRUE (host.started());
    const auto kinds = [&] (uint32_t port) {
        std::vector<Message::Kind> seen;
        for (const auto& m : host.messages)
            if (m.port == port && (seen.empty() || seen.back() != m.kind))
                seen.push_back (m.kind);
        return seen;
    };
    const auto lastValue = [&] (uint32_t port) {
        std::optional<float> value;
        for (const auto& m : host.messages)
            if (m.port == port && m.kind == Message::value)
                value = m.number;
        return value;
    };

    host.drag (155, 338, 155, 280); // the low gain knob's centre, then up
    EXPECT_EQ (kinds (lowBellGainPort), (std::vector { Message::touchStarts, Message::value, Message::touchEnds }));
    ASSERT_TRUE (lastValue (lowBellGainPort).has_value());
    EXPECT_GT (*lastValue (lowBellGainPort), 0.5f);
    EXPECT_LE (*lastValue (lowBellGainPort), 15.0f);

    host.messages.clear();
    host.drag (79, 507, 79, 507); // the low band's bypass button
    ASSERT_TRUE (lastValue (lowBandBypassPort).has_value());
    EXPECT_EQ (*lastValue (lowBandBypassPort), 1.0f);
    for (const auto& m : host.messages)
        EXPECT_TRUE (m.port == lowBandBypassPort) << "port " << m.port;
}

// A state restored on the host's UI thread while the editor is open (a
// preset loaded by a host that sets no port values) reaches the host's ports.
TEST (RawLv2UiHost, HandsARestoredStateToTheHostAsPortValues)
{
    UiHost host (std::nullopt);
    ASSERT_TRUE (host.started());
    // The Telephone preset's state: its high-pass sits at 300 Hz.
    std::ifstream presets (std::string (KESTRUM_TEST_LV2_BUNDLE) + "/presets.ttl");
    const std::string text ((std::istreambuf_iterator<char> (presets)), std::istreambuf_iterator<char>());
    const auto preset = text.find ("/presets/telephone>");
    ASSERT_NE (preset, std::string::npos);
    const auto start = text.find ("StateString> \"", preset) + 14;
    const auto state = text.substr (start, text.find ('"', start) - start);
    ASSERT_TRUE (host.restore (state));
    constexpr uint32_t highPassPort = 18;
    bool told = false;
    for (const auto& m : host.messages)
        told = told || (m.port == highPassPort && m.kind == Message::value && m.number == 300.0f);
    EXPECT_TRUE (told) << host.messages.size() << " messages";
}

} // namespace kestrum::test

// A private X server for the run: Xvfb picks a free display and writes its
// number once it accepts clients. The display is named before the module is
// loaded, as a desktop host's would be.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    if (testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    int ready[2];
    if (pipe (ready) != 0)
        return 1;
    const pid_t server = fork();
    if (server == 0)
    {
        close (ready[0]);
        const auto fd = std::to_string (ready[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2048x1536x24", "-nolisten", "tcp", static_cast<char*> (nullptr));
        _exit (127);
    }
    close (ready[1]);
    std::string number;
    char c = 0;
    while (read (ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close (ready[0]);
    if (number.empty())
    {
        std::fprintf (stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv ("DISPLAY", (":" + number).c_str(), 1);
    const int result = RUN_ALL_TESTS();
    kill (server, SIGTERM);
    waitpid (server, nullptr, 0);
    return result;
}
