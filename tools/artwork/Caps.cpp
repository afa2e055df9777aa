/*
 * Shades each knob cap pixel by pixel from a table of grey keys set round the circle. darkCap and
 * brightCap hand their table, radius and blue cast to drawCap, which asks greyAt for the grey at
 * each covered pixel's angle and adds brushing, a darker centre and the tint. The noise seeds are
 * fixed, so repeated runs draw the same cap.
 */
#include "Caps.h"

#include <cmath>
#include <vector>

namespace kestrum::artwork
{
namespace
{
    // Keys must ascend in angle and run from 0 to 360 with the same grey at both ends, or a seam
    // shows at the top.
    struct Key
    {
        double degrees, grey;
    };

    // Grey by angle (clockwise from straight up), eased between the keys.
    double greyAt (const std::vector<Key>& keys, double degrees)
    {
        // The first key at or past the angle closes the segment. In the dark table 25 degrees lies
        // midway between 32 at 0 and 96 at 50, which gives 64.
        for (size_t i = 1; i < keys.size(); ++i)
            if (degrees <= keys[i].degrees)
            {
                const auto& a = keys[i - 1];
                const auto& b = keys[i];
                const double t = (degrees - a.degrees) / (b.degrees - a.degrees);
                const double eased = 0.5 - 0.5 * std::cos (t * 3.141592653589793238);
                return a.grey + (b.grey - a.grey) * eased;
            }
        return keys.back().grey;
    }

    // Drawn at twice the knob's 120 x 120, so the cap stays sharp on a
    // faceplate scaled up to 2x; `radius` is in knob pixels.
    constexpr int capScale = 2;

    juce::Image drawCap (const std::vector<Key>& keys, double knobRadius, double blueCast)
    {
        constexpr int size = 120 * capScale;
        const double radius = knobRadius * capScale;
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Random grain (knobRadius > 44.5 ? 2 : 1);

        // Fine brushing: a little random grey per sliver of angle.
        std::vector<double> brushing (1440);
        // 1440 slivers are a quarter of a degree each, and each shifts the grey by at most 3.5.
        for (auto& b : brushing)
            b = (grain.nextDouble() - 0.5) * 7.0;

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
                const double distance = std::hypot (dx, dy);
                // Coverage falls from 1 to 0 across one pixel: at radius 88 it is 1 at 87.5, 0.5
                // at 88 and 0 at 88.5.
                const double coverage = juce::jlimit (0.0, 1.0, radius + 0.5 - distance);
                if (coverage <= 0.0)
                    continue;

                // Passing dx first and -dy second puts zero straight up and turns clockwise, since
                // y grows downwards.
                double degrees = std::atan2 (dx, -dy) * 180.0 / 3.141592653589793238;
                if (degrees < 0.0)
                    degrees += 360.0;

                // The modulo keeps the index inside the table should adding 360 round to exactly
                // 360.
                double grey = greyAt (keys, degrees) + brushing[static_cast<size_t> (degrees * 4.0) % brushing.size()];
                grey *= juce::jlimit (0.55, 1.0, distance / (6.0 * capScale)); // the centre sits darker
                grey = juce::jlimit (0.0, 255.0, grey);

                // Greys up to 120 stay neutral. With a cast of 0.18, grey 196 gets blue 209.7 and
                // red 189.2.
                const double blue = grey + blueCast * juce::jmax (0.0, grey - 120.0);
                const double red = grey - 0.5 * blueCast * juce::jmax (0.0, grey - 120.0);
                const auto colour = juce::Colour (static_cast<juce::uint8> (juce::jlimit (0.0, 255.0, red)),
                                                  static_cast<juce::uint8> (grey),
                                                  static_cast<juce::uint8> (juce::jlimit (0.0, 255.0, blue)),
                                                  static_cast<juce::uint8> (std::lround (252.0 * coverage)));
                image.setPixelAt (x, y, colour);
            }
        return image;
    }
} // namespace

juce::Image darkCap()
{
    return drawCap ({ { 0, 32 }, { 50, 96 }, { 80, 0 }, { 180, 0 }, { 220, 109 }, { 250, 0 }, { 340, 0 }, { 350, 11 }, { 360, 32 } },
                    44.0, 0.0);
}

juce::Image brightCap()
{
    return drawCap ({ { 0, 120 }, { 50, 196 }, { 90, 0 }, { 160, 0 }, { 190, 20 }, { 220, 208 }, { 250, 13 }, { 340, 2 },
                      { 350, 80 }, { 360, 120 } },
                    45.0, 0.18);
}

} // namespace kestrum::artwork
