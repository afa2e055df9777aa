#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrum::host
{

// The X server as a user sees it: synthetic mouse input through XTest and
// screenshots of what is on screen. The hosted plug-in draws into its own
// embedded X window, so only the server knows what the editor looks like.
class X11Screen
{
public:
    X11Screen();
    ~X11Screen();

    bool isOpen() const noexcept { return display != nullptr; }

    // Xlib's default handler ends the process on the first protocol error;
    // a bare server without a window manager answers some of the
    // framework's window-manager requests with errors.
    static void tolerateProtocolErrors();

    void moveTo (juce::Point<int> screenPosition);
    void press();
    void release();

    juce::Image capture (juce::Rectangle<int> screenArea);

    // The size of the innermost window under a screen point: for a hosted
    // editor, the plug-in's own view, whatever size the host window has.
    juce::Rectangle<int> innermostWindowAt (juce::Point<int> screenPosition);

private:
    void* display = nullptr;
};

} // namespace kestrum::host
