/*
 * Sends pointer and key events to an X server through XTest and reads back pixels and window
 * geometry over the same connection. The connection is opened by the constructor, kept as an
 * untyped pointer so that the header needs no Xlib, and closed by the destructor. The input
 * methods flush after queuing, so an event leaves the process at once instead of waiting in Xlib's
 * buffer. Except for the two static error functions, the methods use the connection without
 * testing it, so callers must see isOpen() return true first.
 */
#include "X11Screen.h"

#include <atomic>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace kestrum::host
{
namespace
{
    // Shared by the whole process, as Xlib's error handler is: errors on other connections count
    // here too.
    std::atomic<int> protocolErrorCount { 0 };

    int countError (Display*, XErrorEvent*)
    {
        ++protocolErrorCount;
        // Xlib ignores the value; returning at all is what lets the process carry on.
        return 0;
    }

    Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

// A null name makes Xlib take the display from the DISPLAY environment variable. On failure the
// pointer stays null and isOpen() reports false.
X11Screen::X11Screen() : display (XOpenDisplay (nullptr)) {}

X11Screen::~X11Screen()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void X11Screen::tolerateProtocolErrors()
{
    XSetErrorHandler (countError);
}

int X11Screen::protocolErrors() noexcept
{
    // Errors arrive asynchronously, so a request still on its way to the server is not in the
    // count yet.
    return protocolErrorCount.load();
}

void X11Screen::moveTo (juce::Point<int> p)
{
    // Screen -1 means the one the pointer is on now, and the zero delay, CurrentTime, sends the
    // event immediately.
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

unsigned int X11Screen::keycodeFor (const juce::String& keyName) const
{
    const auto symbol = XStringToKeysym (keyName.toRawUTF8());
    return symbol == NoSymbol ? 0u : XKeysymToKeycode (asDisplay (display), symbol);
}

unsigned int X11Screen::keycodeForCharacter (juce::juce_wchar character, bool& needsShift) const
{
    // Latin-1 characters are their own keysyms.
    const auto symbol = static_cast<KeySym> (character);
    const auto code = XKeysymToKeycode (asDisplay (display), symbol);
    // A key whose unshifted symbol differs from the one wanted is taken to need shift: on a US
    // layout '!' is found on the key that gives '1' by itself. When no key has the symbol, the
    // code is 0 and needsShift is false.
    needsShift = code != 0 && XkbKeycodeToKeysym (asDisplay (display), code, 0, 0) != symbol;
    return code;
}

unsigned int X11Screen::shiftKeycode() const
{
    return XKeysymToKeycode (asDisplay (display), XK_Shift_L);
}

void X11Screen::key (unsigned int keycode, bool down)
{
    XTestFakeKeyEvent (asDisplay (display), keycode, down ? True : False, CurrentTime);
    XFlush (asDisplay (display));
}

juce::Image X11Screen::capture (juce::Rectangle<int> area, juce::String& error)
{
    if (area.isEmpty())
    {
        error = "the editor has no size on screen (" + juce::String (area.getWidth()) + " x " + juce::String (area.getHeight()) + ")";
        return {};
    }

    auto* d = asDisplay (display);
    // What lies beyond the screen is not kept by the server: an editor
    // larger than it cannot be read.
    const auto screenWidth = DisplayWidth (d, DefaultScreen (d)), screenHeight = DisplayHeight (d, DefaultScreen (d));
    // Tested before the request, because XGetImage on an area outside the screen raises a protocol
    // error.
    if (area.getRight() > screenWidth || area.getBottom() > screenHeight || area.getX() < 0 || area.getY() < 0)
    {
        error = "the editor (" + juce::String (area.getWidth()) + " x " + juce::String (area.getHeight()) + ") does not fit the X screen ("
                + juce::String (screenWidth) + " x " + juce::String (screenHeight) + "); give the server a larger one, as with "
                + "xvfb-run -a -s \"-screen 0 2048x1536x24\"";
        return {};
    }
    auto* shot = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                            static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
    if (shot == nullptr)
    {
        error = "the X server returned no pixels for the editor";
        return {};
    }

    // Each channel's position and width follow from the visual's masks.
    struct Channel
    {
        unsigned long mask;
        int shift = 0, bits = 0;
    };
    Channel channels[] = { { shot->red_mask }, { shot->green_mask }, { shot->blue_mask } };
    for (auto& c : channels)
    {
        // The first loop counts the zeros below the mask, the second the ones in it: 0xff00 gives
        // shift 8 and 8 bits. A zero mask must skip the first loop, which would otherwise find no
        // set bit to stop at; it ends with 0 bits and is refused below.
        while (c.mask != 0 && ((c.mask >> c.shift) & 1u) == 0)
            ++c.shift;
        while (((c.mask >> (c.shift + c.bits)) & 1u) != 0)
            ++c.bits;
    }
    if (shot->bits_per_pixel < 15 || std::any_of (std::begin (channels), std::end (channels), [] (const Channel& c) { return c.bits == 0; }))
    {
        error = "cannot read the screen's pixels: it is " + juce::String (shot->depth)
              + " bits deep without colour masks (run the X server at depth 24, as xvfb-run -s \"-screen 0 1024x768x24\")";
        XDestroyImage (shot);
        return {};
    }

    const auto level = [] (unsigned long pixel, const Channel& c) {
        // Scales a channel of any width to 0 to 255: in a 5-bit channel 31 becomes 255 and 16
        // becomes 16 * 255 / 31 = 131. The divisor is not zero because channels of 0 bits were
        // refused above.
        const auto value = (pixel & c.mask) >> c.shift;
        return static_cast<juce::uint8> (value * 255u / ((1u << c.bits) - 1u));
    };

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (shot, x, y);
            image.setPixelAt (x, y, juce::Colour (level (pixel, channels[0]), level (pixel, channels[1]), level (pixel, channels[2])));
        }
    // The image belongs to this function once XGetImage returns it, so the refusal above frees it
    // as well.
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
        // Asks which child of the current window holds the point, going one level down per pass.
        // No child there means the current window is the innermost.
        if (! XTranslateCoordinates (d, DefaultRootWindow (d), current, p.x, p.y, &x, &y, &child) || child == 0)
            break;
        current = child;
    }

    XWindowAttributes attributes {};
    if (current == DefaultRootWindow (d) || ! XGetWindowAttributes (d, current, &attributes))
        return {};
    // X gives a window's position relative to its parent, so x and y here are not screen
    // coordinates; width and height are the window's own. A point over the bare root window gives
    // an empty rectangle.
    return { attributes.x, attributes.y, attributes.width, attributes.height };
}

} // namespace kestrum::host
