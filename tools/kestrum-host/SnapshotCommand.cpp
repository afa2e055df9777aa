#include "Commands.h"
#include "Session.h"

#include "tools/host/OutputFile.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/X11Screen.h"

#include <iostream>

namespace kestrum::cli
{
namespace
{
    std::vector<int> numbersFrom (const juce::String& name, const juce::String& text, int count)
    {
        std::vector<int> values;
        for (const auto& part : juce::StringArray::fromTokens (text, ",", ""))
        {
            const auto trimmed = part.trim();
            if (! trimmed.containsOnly ("-0123456789") || trimmed.isEmpty() || trimmed.length() > 9)
                throw UsageError { "--" + name + " takes " + juce::String (count) + " whole numbers: '" + text + "'" };
            values.push_back (trimmed.getIntValue());
        }
        if (static_cast<int> (values.size()) != count)
            throw UsageError { "--" + name + " takes " + juce::String (count) + " numbers separated by commas: '" + text + "'" };
        return values;
    }

    // One primitive of the scripted session, then a pause for the editor to
    // answer it.
    struct Step
    {
        enum Kind { move, press, release, keyDown, keyUp, resize } kind;
        juce::Point<int> at {};
        unsigned int keycode = 0;
        int pauseMs = 30;
    };

    void addKey (std::vector<Step>& steps, unsigned int keycode, bool shift, unsigned int shiftKey)
    {
        if (shift)
            steps.push_back ({ Step::keyDown, {}, shiftKey });
        steps.push_back ({ Step::keyDown, {}, keycode });
        steps.push_back ({ Step::keyUp, {}, keycode });
        if (shift)
            steps.push_back ({ Step::keyUp, {}, shiftKey });
    }

    // What the user does to the editor, in the order given, at editor
    // coordinates.
    std::vector<Step> scriptFrom (const CommandLine& commandLine, const host::X11Screen& screen)
    {
        std::vector<Step> steps;
        for (const auto& [name, value] : commandLine.ordered())
        {
            if (name == "click" || name == "double-click")
            {
                const auto v = numbersFrom (name, value, 2);
                steps.push_back ({ Step::move, { v[0], v[1] }, 0, 60 });
                for (int i = 0; i < (name == "click" ? 1 : 2); ++i)
                {
                    steps.push_back ({ Step::press, {}, 0, 40 });
                    steps.push_back ({ Step::release, {}, 0, 60 });
                }
                steps.back().pauseMs = 300;
            }
            else if (name == "drag")
            {
                const auto v = numbersFrom (name, value, 4);
                const juce::Point<int> from { v[0], v[1] }, to { v[2], v[3] };
                constexpr int moves = 12;
                steps.push_back ({ Step::move, from, 0, 60 });
                steps.push_back ({ Step::press, {}, 0, 60 });
                for (int i = 1; i <= moves; ++i)
                    steps.push_back ({ Step::move, from + (to - from) * i / moves });
                steps.push_back ({ Step::release, {}, 0, 300 });
            }
            else if (name == "resize")
            {
                // Beyond what any screen holds is a typing mistake (and more
                // than the X server can make a window of).
                const auto v = numbersFrom (name, value, 2);
                for (const auto size : v)
                    if (size < 1 || size > 16384)
                        throw UsageError { "--resize takes a width and a height from 1 to 16384: '" + value + "'" };
                // Time for the plug-in to lay out and paint the new size, even
                // on a slow (sanitized, loaded) machine.
                steps.push_back ({ Step::resize, { v[0], v[1] }, 0, 1500 });
            }
            else if (name == "key")
            {
                // "shift+Tab" holds Shift around the key, as a user walks
                // the controls backwards.
                const bool shift = value.startsWithIgnoreCase ("shift+");
                const auto keyName = shift ? value.fromFirstOccurrenceOf ("+", false, false) : value;
                const auto code = screen.keycodeFor (keyName);
                if (code == 0)
                    throw UsageError { "--key: the X keyboard has no key '" + value + "' (names as Tab, Return, Escape, space, shift+Tab)" };
                addKey (steps, code, shift, screen.shiftKeycode());
                steps.back().pauseMs = 150;
            }
            else if (name == "type")
            {
                for (const auto character : value)
                {
                    bool shift = false;
                    const auto code = screen.keycodeForCharacter (character, shift);
                    if (code == 0)
                        throw UsageError { "--type: the X keyboard cannot type '" + juce::String::charToString (character) + "'" };
                    addKey (steps, code, shift, screen.shiftKeycode());
                }
                if (! steps.empty())
                    steps.back().pauseMs = 150;
            }
        }
        return steps;
    }

    // Runs the script on the message loop: the hosted editor only paints
    // and answers input while the loop turns.
    class ScriptedEditor final : private juce::Timer
    {
    public:
        ScriptedEditor (juce::AudioProcessorEditor& editorToUse, host::X11Screen& screenToUse, std::vector<Step> script)
            : editor (editorToUse), screen (screenToUse), steps (std::move (script))
        {
            startTimer (800); // let the plug-in's window appear and paint
        }

        juce::Image result;
        juce::String error;
        juce::Rectangle<int> hostWindow, pluginView;

    private:
        juce::Point<int> onScreen (juce::Point<int> p) const { return editor.getScreenPosition() + p; }

        void timerCallback() override
        {
            stopTimer();
            if (next < steps.size())
            {
                const auto& step = steps[next++];
                perform (step);
                return startTimer (step.pauseMs);
            }

            hostWindow = editor.getLocalBounds();
            pluginView = screen.innermostWindowAt (onScreen ({ 5, 5 }));
            result = screen.capture (editor.getScreenBounds(), error);
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }

        void perform (const Step& step)
        {
            switch (step.kind)
            {
                case Step::move: return screen.moveTo (onScreen (step.at));
                case Step::press: return screen.press();
                case Step::release: return screen.release();
                case Step::keyDown: return screen.key (step.keycode, true);
                case Step::keyUp: return screen.key (step.keycode, false);
                case Step::resize: return editor.setSize (step.at.x, step.at.y);
            }
        }

        juce::AudioProcessorEditor& editor;
        host::X11Screen& screen;
        std::vector<Step> steps;
        size_t next = 0;
    };
} // namespace

int runSnapshot (const CommandLine& commandLine)
{
    if (! commandLine.has ("png"))
        throw UsageError { "snapshot needs --png FILE" };
    const auto file = commandLine.file ("png");
    std::vector<Output> outputs { { "--png", file, host::FileKind::png } };
    if (commandLine.has ("save"))
        outputs.push_back ({ "--save", commandLine.file ("save"), stateKindFor (commandLine.file ("save")) });
    std::vector<std::pair<juce::String, juce::File>> inputs;
    if (commandLine.has ("load"))
        inputs.emplace_back ("--load", commandLine.file ("load"));
    checkOutputs (commandLine, outputs, inputs);
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        throw RuntimeError { "snapshot needs an X display and DISPLAY is not set (run it under xvfb-run)" };

    host::X11Screen screen;
    if (! screen.isOpen())
        throw RuntimeError { "cannot open the X display " + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) };
    const auto script = scriptFrom (commandLine, screen);

    auto session = Session::open (commandLine, commandLine.has ("load") ? commandLine.file ("load") : juce::File());

    juce::Desktop::getInstance().getDisplays(); // opens the framework's own connection first
    host::X11Screen::tolerateProtocolErrors();

    std::unique_ptr<juce::AudioProcessorEditor> editor (session.instance->createEditorIfNeeded());
    if (editor == nullptr)
        throw RuntimeError { "the plug-in opened no editor" };

    juce::Image image;
    juce::String error;
    juce::Rectangle<int> hostWindow, pluginView;
    {
        const host::EditorWindow window (*editor);

        ScriptedEditor scripted (*editor, screen, script);
        juce::MessageManager::getInstance()->runDispatchLoop();
        image = scripted.result;
        error = scripted.error;
        hostWindow = scripted.hostWindow;
        pluginView = scripted.pluginView;
    }
    editor.reset();

    if (commandLine.has ("save"))
        session.saveState (commandLine.file ("save"));

    if (! image.isValid())
        throw RuntimeError { "could not capture the editor: " + error };

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    if (const auto result = host::OutputFile::write (file, png.getData(), png.getDataSize()); result.failed())
        throw RuntimeError { result.getErrorMessage() };

    if (commandLine.hasFlag ("json"))
    {
        auto* report = new juce::DynamicObject();
        report->setProperty ("width", pluginView.getWidth());
        report->setProperty ("height", pluginView.getHeight());
        report->setProperty ("hostWindowWidth", hostWindow.getWidth());
        report->setProperty ("hostWindowHeight", hostWindow.getHeight());
        report->setProperty ("png", file.getFullPathName());
        report->setProperty ("xProtocolErrors", host::X11Screen::protocolErrors());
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
