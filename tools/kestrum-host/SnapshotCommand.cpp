#include "Commands.h"
#include "Session.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/X11Screen.h"

#include <iostream>

namespace kestrum::cli
{
namespace
{
    juce::Point<int> pointFrom (const juce::String& name, const juce::String& text, int count, std::vector<int>& values)
    {
        values.clear();
        for (const auto& part : juce::StringArray::fromTokens (text, ",", ""))
        {
            if (! part.trim().containsOnly ("-0123456789") || part.trim().isEmpty())
                throw UsageError { "--" + name + " takes " + juce::String (count) + " whole numbers: '" + text + "'" };
            values.push_back (part.trim().getIntValue());
        }
        if (static_cast<int> (values.size()) != count)
            throw UsageError { "--" + name + " takes " + juce::String (count) + " numbers separated by commas: '" + text + "'" };
        return { values[0], values[1] };
    }

    // One step of the scripted session: what the user does to the editor.
    struct Action
    {
        juce::String kind; // click, double-click, drag, resize
        std::vector<int> values;
    };

    std::vector<Action> actionsFrom (const CommandLine& commandLine)
    {
        std::vector<Action> actions;
        for (const auto& [name, value] : commandLine.ordered())
        {
            const int count = name == "drag" ? 4 : 2;
            if (name != "click" && name != "double-click" && name != "drag" && name != "resize")
                continue;
            Action action { name, {} };
            pointFrom (name, value, count, action.values);
            actions.push_back (action);
        }
        return actions;
    }

    // Runs the script on the message loop: the hosted editor only paints
    // and answers the mouse while the loop turns.
    class ScriptedEditor final : private juce::Timer
    {
    public:
        ScriptedEditor (juce::AudioProcessorEditor& editorToUse, host::X11Screen& screenToUse, std::vector<Action> script)
            : editor (editorToUse), screen (screenToUse), actions (std::move (script))
        {
            startTimer (800); // let the plug-in's window appear and paint
        }

        juce::Image result;
        juce::Rectangle<int> hostWindow, pluginView;

    private:
        juce::Point<int> onScreen (int x, int y) const { return editor.getScreenPosition() + juce::Point<int> (x, y); }

        void pause (int milliseconds) { startTimer (milliseconds); }

        void timerCallback() override
        {
            stopTimer();
            if (pendingRelease)
            {
                screen.release();
                pendingRelease = false;
                return pause (clicksLeft > 0 ? 60 : 300);
            }
            if (clicksLeft > 0)
            {
                --clicksLeft;
                screen.press();
                pendingRelease = true;
                return pause (40);
            }
            if (dragStep > 0)
                return continueDrag();
            if (next < actions.size())
                return start (actions[next++]);

            hostWindow = editor.getLocalBounds();
            pluginView = screen.innermostWindowAt (onScreen (5, 5));
            result = screen.capture (editor.getScreenBounds());
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }

        void start (const Action& action)
        {
            const auto& v = action.values;
            if (action.kind == "resize")
            {
                editor.setSize (v[0], v[1]);
                return pause (400);
            }
            screen.moveTo (onScreen (v[0], v[1]));
            if (action.kind == "drag")
            {
                dragFrom = { v[0], v[1] };
                dragTo = { v[2], v[3] };
                dragStep = 1;
                screen.press();
                return pause (60);
            }
            clicksLeft = action.kind == "double-click" ? 2 : 1;
            pause (60);
        }

        void continueDrag()
        {
            constexpr int steps = 12;
            const auto at = dragFrom + (dragTo - dragFrom) * dragStep / steps;
            screen.moveTo (onScreen (at.x, at.y));
            if (dragStep++ == steps)
            {
                dragStep = 0;
                pendingRelease = true;
            }
            pause (30);
        }

        juce::AudioProcessorEditor& editor;
        host::X11Screen& screen;
        std::vector<Action> actions;
        size_t next = 0;
        int clicksLeft = 0;
        bool pendingRelease = false;
        int dragStep = 0;
        juce::Point<int> dragFrom, dragTo;
    };
} // namespace

int runSnapshot (const CommandLine& commandLine)
{
    commandLine.allowOnly ({ "plugin", "rate", "block", "set", "load", "save", "png", "click", "double-click", "drag", "resize", "json" });
    if (! commandLine.has ("png"))
        throw UsageError { "snapshot needs --png FILE" };
    const auto actions = actionsFrom (commandLine);
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        throw RuntimeError { "snapshot needs an X display and DISPLAY is not set (run it under xvfb-run)" };

    host::X11Screen screen;
    if (! screen.isOpen())
        throw RuntimeError { "cannot open the X display " + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) };

    juce::File stateToLoad;
    if (commandLine.has ("load"))
        stateToLoad = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("load"));
    auto session = Session::open (commandLine, stateToLoad);

    juce::Desktop::getInstance().getDisplays(); // opens the framework's own connection first
    host::X11Screen::tolerateProtocolErrors();

    std::unique_ptr<juce::AudioProcessorEditor> editor (session.instance->createEditorIfNeeded());
    if (editor == nullptr)
        throw RuntimeError { "the plug-in opened no editor" };

    juce::Image image;
    juce::Rectangle<int> hostWindow, pluginView;
    {
        juce::DocumentWindow window ("Corvane Kestrum", juce::Colours::black, 0, true);
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);

        ScriptedEditor script (*editor, screen, actions);
        juce::MessageManager::getInstance()->runDispatchLoop();
        image = script.result;
        hostWindow = script.hostWindow;
        pluginView = script.pluginView;
        window.clearContentComponent();
    }
    editor.reset();

    if (commandLine.has ("save"))
        session.saveState (juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("save")));

    if (! image.isValid())
        throw RuntimeError { "could not read the editor's pixels from the X server" };

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("png"));
    const auto result = host::writeFileAtomically (file, png.getData(), png.getDataSize());
    if (result.failed())
        throw RuntimeError { result.getErrorMessage() };

    if (commandLine.hasFlag ("json"))
    {
        auto* report = new juce::DynamicObject();
        report->setProperty ("width", pluginView.getWidth());
        report->setProperty ("height", pluginView.getHeight());
        report->setProperty ("hostWindowWidth", hostWindow.getWidth());
        report->setProperty ("hostWindowHeight", hostWindow.getHeight());
        report->setProperty ("png", file.getFullPathName());
        std::cout << juce::JSON::toString (juce::var (report), true) << "\n";
    }
    else
    {
        std::cout << "editor " << pluginView.getWidth() << " x " << pluginView.getHeight() << "; wrote "
                  << file.getFullPathName() << "\n";
    }
    return 0;
}

} // namespace kestrum::cli
