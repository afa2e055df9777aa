#include "X11Screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace kestrum::host
{
namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }

    Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

X11Screen::X11Screen() : display (XOpenDisplay (nullptr)) {}

X11Screen::~X11Screen()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void X11Screen::tolerateProtocolErrors()
{
    XSetErrorHandler (ignoreError);
}

void X11Screen::moveTo (juce::Point<int> p)
{
    XTestFakeMotionEvent (asDisplay (display), -1, p.x, p.y, CurrentTime);
    XFlush (asDisplay (display));
}

void X11Screen::press()
{
    XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
    XFlush (asDisplay (display));
}

void X11Screen::release()
{
    XTestFakeButtonEvent (asDisplay (display), 1, False, CurrentTime);
    XFlush (asDisplay (display));
}

juce::Image X11Screen::capture (juce::Rectangle<int> area)
{
    auto* d = asDisplay (display);
    auto* shot = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                            static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (shot, x, y);
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((pixel & shot->red_mask) >> 16),
                                                  static_cast<juce::uint8> ((pixel & shot->green_mask) >> 8),
                                                  static_cast<juce::uint8> (pixel & shot->blue_mask)));
        }
    XDestroyImage (shot);
    return image;
}

juce::Rectangle<int> X11Screen::innermostWindowAt (juce::Point<int> p)
{
    auto* d = asDisplay (display);
    Window current = DefaultRootWindow (d);
    for (;;)
    {
        int x = 0, y = 0;
        Window child = 0;
        if (! XTranslateCoordinates (d, DefaultRootWindow (d), current, p.x, p.y, &x, &y, &child) || child == 0)
            break;
        current = child;
    }

    XWindowAttributes attributes {};
    if (current == DefaultRootWindow (d) || ! XGetWindowAttributes (d, current, &attributes))
        return {};
    return { attributes.x, attributes.y, attributes.width, attributes.height };
}

} // namespace kestrum::host
