#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrum::host
{

// The X server as a user sees it: synthetic mouse and keyboard input through
// XTest and screenshots of what is on screen. The hosted plug-in draws into
// its own embedded X window, so only the server knows what the editor looks
// like.
class X11Screen
{
public:
    X11Screen();
    ~X11Screen();

    bool isOpen() const noexcept { return display != nullptr; }

    // Xlib's default handler ends the process on the first protocol error,
    // as it ends any host that keeps it: the tool counts them instead, so
    // that what the editor caused can be reported.
    static void tolerateProtocolErrors();
    static int protocolErrors() noexcept;

    void moveTo (juce::Point<int> screenPosition);
    void press();
    void release();

    // A key by its X name ("Tab", "Return", "space", "a"); 0 when the
    // server's keyboard has no such key.
    unsigned int keycodeFor (const juce::String& keyName) const;
    // The key that types `character`, and whether it needs shift.
    unsigned int keycodeForCharacter (juce::juce_wchar character, bool& needsShift) const;
    unsigned int shiftKeycode() const;
    void key (unsigned int keycode, bool down);

    // What the screen shows in `screenArea`; an invalid image, with the
    // reason in `error`, when the area is empty or the screen's pixel format
    // cannot be read (only true-colour visuals carry colour masks).
    juce::Image capture (juce::Rectangle<int> screenArea, juce::String& error);

    // The size of the innermost window under a screen point: for a hosted
    // editor, the plug-in's own view, whatever size the host window has.
    juce::Rectangle<int> innermostWindowAt (juce::Point<int> screenPosition);

private:
    void* display = nullptr;
};

} // namespace kestrum::host
