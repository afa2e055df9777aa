// The keyboard and screen readers on the editor's own controls, in-process
// (on Linux and, under Wine, in the Windows build).

#include "GestureLog.h"

#include "tests/TestSupport.h"

#include "editor/KestrumEditor.h"

// The framework's own step of its message loop (Linux and Windows alike).
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kestrum::test
{
namespace
{
    // A button press arrives as a posted message, as a click does.
    void deliverPostedMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    class EditorKeys : public testing::Test
    {
    protected:
        std::unique_ptr<KestrumEditor> open()
        {
            return std::unique_ptr<KestrumEditor> (dynamic_cast<KestrumEditor*> (processor.createEditor()));
        }
        GainProcessor processor;
    };
} // namespace

struct KnobKey
{
    const char* name;
    int keyCode;
    size_t knob;
    float from, to;
    bool shift = false;
};

class KnobKeys : public testing::TestWithParam<KnobKey>
{
};

// On a focused knob each key is one complete gesture for the host.
TEST_P (KnobKeys, MoveTheValueInOneGesture)
{
    GainProcessor processor;
    auto editor = std::unique_ptr<KestrumEditor> (dynamic_cast<KestrumEditor*> (processor.createEditor()));
    auto& knob = *editor->getKnobs()[GetParam().knob];
    *knob.targetParameter = GetParam().from;
    editor->followParameters();

    GestureLog log (processor);
    const juce::ModifierKeys modifiers (GetParam().shift ? juce::ModifierKeys::shiftModifier : 0);
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (GetParam().keyCode, modifiers, 0)));
    EXPECT_NEAR (knob.targetParameter->get(), GetParam().to, 1.0e-3f); // as the parameter's float range holds it
    const auto index = std::to_string (knob.targetParameter->getParameterIndex());
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin " + index, "change " + index, "end " + index }));
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress ('x')));
}

// Arrows go to the next hundredth of the sweep, pages to the next tenth,
// Shift moves the knob's own fine step (a hertz, a tenth of a decibel or of
// Q).
INSTANTIATE_TEST_SUITE_P (Table, KnobKeys, testing::Values (
    KnobKey { "UpGoesToTheNextHundredthOfTheSweep", juce::KeyPress::upKey, 3, 2500.0f, 2552.0f },
    KnobKey { "RightIsAHundredthOfTheSweep", juce::KeyPress::rightKey, 1, 0.0f, 0.3f },
    KnobKey { "DownIsAHundredthOnTheKnobsStep", juce::KeyPress::downKey, 2, 3.0f, 2.9f },
    KnobKey { "LeftIsAtLeastOneStep", juce::KeyPress::leftKey, 11, 0.0f, -0.1f },
    KnobKey { "PageUpIsATenthOfTheSweep", juce::KeyPress::pageUpKey, 4, 0.0f, 3.0f },
    KnobKey { "PageDownIsATenthOfTheSweep", juce::KeyPress::pageDownKey, 9, 22000.0f, 20000.0f },
    KnobKey { "PageUpStopsAtTheTop", juce::KeyPress::pageUpKey, 7, 14.5f, 15.0f },
    KnobKey { "ShiftUpIsOneFineStep", juce::KeyPress::upKey, 3, 2500.0f, 2501.0f, true },
    KnobKey { "ShiftLeftIsOneFineStep", juce::KeyPress::leftKey, 11, 0.0f, -0.1f, true },
    KnobKey { "ShiftPageDownIsTenFineSteps", juce::KeyPress::pageDownKey, 9, 22000.0f, 21990.0f, true },
    KnobKey { "HomeIsTheBottom", juce::KeyPress::homeKey, 10, 200.0f, 10.0f },
    KnobKey { "EndIsTheTop", juce::KeyPress::endKey, 6, 15000.0f, 22000.0f },
    KnobKey { "DeleteIsTheDefault", juce::KeyPress::deleteKey, 0, 300.0f, 85.0f },
    KnobKey { "BackspaceIsTheDefault", juce::KeyPress::backspaceKey, 6, 2000.0f, 15000.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// Every knob crosses its whole travel in ten Page Ups, and in a hundred
// Ups where its fine step (one Shift+Up) allows as many, else in one fine
// step a press; and back down in as many presses.
TEST (KnobTravel, EveryKnobCrossesItsRangeInTenPagesOrAHundredArrows)
{
    GainProcessor processor;
    auto editor = std::unique_ptr<KestrumEditor> (dynamic_cast<KestrumEditor*> (processor.createEditor()));
    ASSERT_EQ (editor->getKnobs().size(), 12u);
    for (const auto& knob : editor->getKnobs())
    {
        auto& parameter = *knob->targetParameter;
        const auto& range = parameter.getNormalisableRange();
        const auto name = parameter.getName (100).toStdString();
        const auto pressesToEnd = [&] (int keyCode, bool shift, float end) {
            int presses = 0;
            while (parameter.get() != end && presses < 100000)
            {
                knob->keyPressed (juce::KeyPress (keyCode, shift ? juce::ModifierKeys::shiftModifier : 0, 0));
                ++presses;
            }
            return presses;
        };
        parameter = range.start;
        editor->followParameters();
        EXPECT_EQ (pressesToEnd (juce::KeyPress::pageUpKey, false, range.end), 10) << name;
        EXPECT_EQ (pressesToEnd (juce::KeyPress::pageDownKey, false, range.start), 10) << name;
        const int fineSteps = pressesToEnd (juce::KeyPress::upKey, true, range.end);
        EXPECT_GE (fineSteps, 60) << name << ": the fine step is coarse";
        parameter = range.start;
        editor->followParameters();
        EXPECT_EQ (pressesToEnd (juce::KeyPress::upKey, false, range.end), std::min (100, fineSteps)) << name;
        EXPECT_EQ (pressesToEnd (juce::KeyPress::downKey, false, range.start), std::min (100, fineSteps)) << name;
    }
}

// What a screen reader reads and sets: every knob as a slider titled with
// its parameter's name, its value with the unit, settable as text or number;
// every lit button as a toggle, checked while its switch is on, pressed as a
// click presses it.
TEST_F (EditorKeys, ScreenReadersReadAndSetEveryControl)
{
    auto editor = open();
    const char* values[] = { "85 Hz", "0.0 dB", "3", "2500 Hz", "0.0 dB", "3", "15000 Hz", "0.0 dB", "3", "22000 Hz", "10 Hz", "0.0 dB" };
    for (size_t i = 0; i < 12; ++i)
    {
        auto& knob = *editor->getKnobs()[i];
        const auto handler = knob.createAccessibilityHandler(); // the framework asks only for a window on screen
        ASSERT_NE (handler, nullptr) << i;
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider) << i;
        EXPECT_EQ (handler->getTitle(), knob.targetParameter->getName (64)) << i;
        ASSERT_NE (handler->getValueInterface(), nullptr) << i;
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), values[i]) << i;
        EXPECT_FALSE (knob.knobSlider.isAccessible()) << "the undrawn slider is not announced";
        EXPECT_FALSE (knob.valueLabel.isAccessible()) << "the knob speaks for its readout";
    }

    const auto lowHandler = editor->getKnobs()[0]->createAccessibilityHandler();
    auto* lowFrequency = lowHandler->getValueInterface();
    lowFrequency->setValueAsString ("120 Hz");
    EXPECT_EQ (processor.parameters.lowBellFrequency->get(), 120.0f);
    lowFrequency->setValue (1000.0); // outside the range: held at its end
    EXPECT_EQ (processor.parameters.lowBellFrequency->get(), 500.0f);
    EXPECT_EQ (lowFrequency->getRange().getMaximumValue(), 500.0);

    for (const auto& [button, toggle] : processor.litButtonSwitches())
    {
        auto* lit = dynamic_cast<LitButton*> (button);
        ASSERT_NE (lit, nullptr);
        const auto handler = lit->createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
        EXPECT_EQ (handler->getTitle(), toggle->getName (64));
        EXPECT_TRUE (handler->getCurrentState().isCheckable());
        EXPECT_FALSE (handler->getCurrentState().isChecked());
        EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
        deliverPostedMessages(); // a press is delivered as a click is
        EXPECT_TRUE (toggle->get()) << toggle->getName (64);
        EXPECT_TRUE (handler->getCurrentState().isChecked());
    }
}

// Space and Return on a focused lit button press it.
TEST_F (EditorKeys, SpaceAndReturnPressAFocusedButton)
{
    auto editor = open();
    EXPECT_TRUE (processor.midBellLED.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    deliverPostedMessages();
    EXPECT_TRUE (processor.parameters.midBellBypass->get());
    EXPECT_TRUE (processor.midBellLED.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    deliverPostedMessages();
    EXPECT_FALSE (processor.parameters.midBellBypass->get());
    EXPECT_FALSE (processor.midBellLED.keyPressed (juce::KeyPress ('a')));
}

} // namespace kestrum::test
