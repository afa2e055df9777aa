/*
 * Turns measured response points into a picture and into CSV text. The picture's dB range is
 * worked out from the points first, because grid and curve both depend on it. Painting then goes
 * from back to front: background, grid with labels, frame, curve and captions. Grid and curve
 * share the same two mappings to pixels, so they stay aligned.
 */
#include "ResponsePlot.h"

#include <cmath>

namespace kestrum::host
{
namespace
{
    constexpr double lowFrequency = 10.0;
    constexpr double highFrequency = 22000.0;
    constexpr int width = 1000;
    constexpr int height = 560;
    // Spans x 70 to 970 and y 40 to 490. The margins hold the dB labels on the left, the title
    // above, and the frequency labels, axis name and caption below.
    const juce::Rectangle<float> area (70.0f, 40.0f, width - 100.0f, height - 110.0f);

    float xFor (double frequency)
    {
        // Equal ratios take equal widths: 10 Hz lands at x = 70, 1 kHz near 608 and 22 kHz at 970.
        // Nothing is clamped, so a frequency beyond the axis falls outside the frame.
        const auto r = std::log (frequency / lowFrequency) / std::log (highFrequency / lowFrequency);
        return area.getX() + static_cast<float> (r) * area.getWidth();
    }

    // The dB range covers the data in 6 dB steps, at least -18 to +18.
    std::pair<double, double> dbRange (const std::vector<ResponsePoint>& points)
    {
        double lowest = -18.0, highest = 18.0;
        for (const auto& p : points)
        {
            // An infinite bound would leave the axis without a scale and could keep the grid loop
            // from ending.
            if (! std::isfinite (p.magnitudeDb))
                continue;
            // Rounds outwards to a multiple of 6: -20.5 lowers the bottom to -24, and 19 raises
            // the top to 24.
            lowest = std::min (lowest, std::floor (p.magnitudeDb / 6.0) * 6.0);
            highest = std::max (highest, std::ceil (p.magnitudeDb / 6.0) * 6.0);
        }
        // The bottom stops at -96, itself a multiple of 6, so a near-silent point cannot squash
        // the rest of the curve.
        return { std::max (lowest, -96.0), highest };
    }

    juce::String frequencyLabel (double f)
    {
        return f >= 1000.0 ? juce::String (f / 1000.0) + "k" : juce::String (static_cast<int> (f));
    }
} // namespace

juce::Image drawResponsePlot (const std::vector<ResponsePoint>& points, const juce::String& caption)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff16181c));

    const auto [lowDb, highDb] = dbRange (points);
    // The bounds are captured by name because C++17 does not let a lambda capture structured
    // bindings directly. They lie at least 36 dB apart, so the division is never by zero.
    const auto yFor = [&, lowDb = lowDb, highDb = highDb] (double db) {
        return area.getBottom() - static_cast<float> ((db - lowDb) / (highDb - lowDb)) * area.getHeight();
    };

    g.setFont (13.0f);
    for (const double decade : { 10.0, 100.0, 1000.0, 10000.0 })
        for (int multiple = 1; multiple < 10; ++multiple)
        {
            const auto f = decade * multiple;
            // Leaves only the inner loop, which is enough as this happens in the last decade: 20
            // kHz is drawn and 30 kHz ends it.
            if (f > highFrequency)
                break;
            const auto x = xFor (f);
            g.setColour (juce::Colour (multiple == 1 ? 0xff4a4f58 : 0xff2b2f36));
            g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());
            if (multiple == 1 || multiple == 2 || multiple == 5)
            {
                g.setColour (juce::Colour (0xffb8bcc4));
                g.drawText (frequencyLabel (f), juce::Rectangle<float> (x - 25.0f, area.getBottom() + 4.0f, 50.0f, 16.0f),
                            juce::Justification::centred);
            }
        }

    // Starting from a multiple of 6 makes db reach 0.0 exactly, which the colour test below relies
    // on.
    for (double db = lowDb; db <= highDb + 1.0e-9; db += 6.0)
    {
        const auto y = yFor (db);
        g.setColour (juce::Colour (db == 0.0 ? 0xff6a707a : 0xff2b2f36));
        g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
        g.setColour (juce::Colour (0xffb8bcc4));
        g.drawText (juce::String (static_cast<int> (db)) + " dB", juce::Rectangle<float> (0.0f, y - 8.0f, area.getX() - 8.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    g.setColour (juce::Colour (0xff8a8f98));
    g.drawRect (area);
    g.drawText ("Frequency (Hz)", juce::Rectangle<float> (area.getX(), area.getBottom() + 24.0f, area.getWidth(), 16.0f),
                juce::Justification::centred);

    juce::Path curve;
    for (const auto& p : points)
    {
        // Levels beyond the range are drawn along the frame's edge, so -120 dB appears at -96.
        const juce::Point<float> at (xFor (p.frequency), yFor (juce::jlimit (lowDb, highDb, p.magnitudeDb)));
        // Compares addresses, so the loop must take p by reference; with a copy no point would
        // match the first.
        if (&p == &points.front())
            curve.startNewSubPath (at);
        else
            curve.lineTo (at);
    }
    g.setColour (juce::Colour (0xffff8a2a));
    g.strokePath (curve, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawText ("Corvane Kestrum: magnitude response", juce::Rectangle<float> (area.getX(), 8.0f, area.getWidth(), 22.0f),
                juce::Justification::centredLeft);
    g.setFont (12.0f);
    g.setColour (juce::Colour (0xffb8bcc4));
    g.drawText (caption, juce::Rectangle<float> (area.getX(), height - 26.0f, area.getWidth(), 16.0f),
                juce::Justification::centredLeft);
    return image;
}

juce::String responseCsv (const std::vector<ResponsePoint>& points)
{
    // Values go out as measured, without the plot's limits; an empty list gives just the header
    // row.
    juce::String csv = "frequency_hz,magnitude_db\n";
    for (const auto& p : points)
        csv << juce::String (p.frequency, 3) << "," << juce::String (p.magnitudeDb, 4) << "\n";
    return csv;
}

} // namespace kestrum::host
