#include "KnobBodies.h"

#include <cmath>

namespace kestrum::artwork
{
namespace
{
    constexpr double pi = 3.141592653589793238;

    juce::String number (double v) { return juce::String (v, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

    // A point at `radius` from the pivot, `degrees` clockwise from straight
    // up, offset sideways by `lateral` (positive to the clockwise side).
    juce::String at (double degrees, double radius, double lateral = 0.0)
    {
        const double a = degrees * pi / 180.0;
        const double x = radius * std::sin (a) + lateral * std::cos (a);
        const double y = -radius * std::cos (a) + lateral * std::sin (a);
        return number (x) + " " + number (y);
    }

    // The white pointer: a circle cut by a chord half-way between its centre
    // and its lower edge, stretched to `width` x (tip - base).
    juce::String pointer (double base, double tip, double width)
    {
        const double ry = (tip - base) / 1.5;
        const double rx = width / std::sqrt (3.0);
        return "<path fill=\"#ffffff\" d=\"M " + number (-width / 2) + " " + number (-base) + " A " + number (rx) + " "
             + number (ry) + " 0 1 1 " + number (width / 2) + " " + number (-base) + " Z\"/>";
    }

    juce::String dots (double distance, double radius, const char* colour)
    {
        juce::String svg;
        for (const double angle : { 0.0, 120.0, 240.0 })
            svg << "<g transform=\"rotate(" << number (angle) << ")\"><circle cx=\"0\" cy=\"" << number (-distance)
                << "\" r=\"" << number (radius) << "\" fill=\"" << colour << "\"/></g>";
        return svg;
    }

    juce::String document (const juce::String& content)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"120px\" height=\"120px\">\n"
               "<g fill-rule=\"evenodd\" transform=\"translate(60 60)\">\n<g transform=\"rotate(0)\">\n"
             + content + "\n</g>\n</g>\n</svg>\n";
    }

    // The black body: a disc with ten bumps every 36 degrees, the first
    // straight up. The bumps at 0 and 180 degrees are flat-topped with eased
    // corners; the other eight are circular.
    juce::String flutedOutline()
    {
        constexpr double discRadius = 55.8, bumpReach = 59.0;
        constexpr double roundRadius = 6.3, flatHalfWidth = 6.3, cornerRadius = 2.3;

        // Where a round bump (its circle centred bumpReach - roundRadius out)
        // meets the disc, by the law of cosines.
        const double centreDistance = bumpReach - roundRadius;
        const double roundHalfAngle = std::acos ((discRadius * discRadius + centreDistance * centreDistance - roundRadius * roundRadius)
                                                 / (2.0 * discRadius * centreDistance)) * 180.0 / pi;
        const double flatHalfAngle = std::asin (flatHalfWidth / discRadius) * 180.0 / pi;
        const double flatRise = std::sqrt (discRadius * discRadius - flatHalfWidth * flatHalfWidth);

        juce::String d = "M " + at (-flatHalfAngle, discRadius);
        for (int bump = 0; bump < 10; ++bump)
        {
            const double centre = bump * 36.0;
            if (bump == 0 || bump == 5)
            {
                // Up the left side, round the corners, across and down.
                d << " L " << at (centre, bumpReach - cornerRadius, -flatHalfWidth)
                  << " A " << number (cornerRadius) << " " << number (cornerRadius) << " 0 0 1 "
                  << at (centre, bumpReach, -flatHalfWidth + cornerRadius)
                  << " L " << at (centre, bumpReach, flatHalfWidth - cornerRadius)
                  << " A " << number (cornerRadius) << " " << number (cornerRadius) << " 0 0 1 "
                  << at (centre, bumpReach - cornerRadius, flatHalfWidth)
                  << " L " << at (centre, flatRise, flatHalfWidth);
            }
            else
            {
                d << " A " << number (roundRadius) << " " << number (roundRadius) << " 0 0 1 "
                  << at (centre + roundHalfAngle, discRadius);
            }

            const double next = (bump + 1) * 36.0;
            const double nextHalfAngle = (bump + 1 == 5 || bump + 1 == 10) ? flatHalfAngle : roundHalfAngle;
            const double nextEntry = next - nextHalfAngle;
            d << " A " << number (discRadius) << " " << number (discRadius) << " 0 0 1 " << at (nextEntry, discRadius);
        }
        return d + " Z";
    }
} // namespace

juce::String flutedKnobSvg()
{
    return document ("<path d=\"" + flutedOutline() + "\"/>\n" + dots (33.2, 2.46, "#615d5b") + "\n" + pointer (43.7, 49.4, 5.8));
}

juce::String discKnobSvg()
{
    return document ("<circle cx=\"0\" cy=\"0\" r=\"54.2\" fill=\"#60341c\"/>\n" + dots (34.0, 2.52, "#877466") + "\n"
                     + pointer (44.8, 50.6, 5.9));
}

} // namespace kestrum::artwork
