/*
 * Paints the whole static faceplate into one image. drawFaceplate scales the graphics context so
 * that the helpers work in editor units of 800 x 600, then paints background, shadow, plate and
 * layout in that order, each over the last. Wells, value windows and button discs take their
 * places from layout::controls, while captions, strip, screws and title use coordinates written
 * here, so moving a control in the layout means checking these too. The random generators start
 * from fixed seeds, which keeps the picture the same from run to run.
 */
#include "Faceplate.h"

#include "editor/FaceplateLayout.h"

#include <cmath>

namespace kestrum::artwork
{
namespace
{
    // Twice the editor's size: sharp on a 2x display, and small enough to
    // decode in a few milliseconds.
    constexpr int imageWidth = 1600;
    // Height and width must keep the 4:3 ratio of 800 x 600. Both axes then scale by 2; otherwise
    // screws, wells and discs would come out as ellipses.
    constexpr int imageHeight = 1200;
    constexpr float scale = imageWidth / 800.0f;

    // In editor units, like the other coordinates in the drawing helpers: the right edge is at 760
    // and the bottom at 578.
    const juce::Rectangle<float> plate (36.0f, 52.0f, 724.0f, 526.0f);
    constexpr float plateCorner = 9.0f;

    // The kerning factor is a proportion of the font height, so 10.5 high lettering gets about
    // 0.84 units of extra space between letters.
    juce::Font captionFont (float height, bool bold = true)
    {
        return juce::Font ("DejaVu Sans", height, bold ? juce::Font::bold : juce::Font::plain).withExtraKerningFactor (0.08f);
    }

    // Soft, out-of-focus blobs of a dim studio behind the plate.
    void drawBackground (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff0d0c0b));
        // One generator feeds both loops. Changing the number of blobs, or the numbers drawn for
        // each, also moves every blob and highlight that follows.
        juce::Random random (41);
        const juce::Colour tones[] = { juce::Colour (0xff3a2c22), juce::Colour (0xff1f2a30), juce::Colour (0xff40352a),
                                       juce::Colour (0xff2a2320), juce::Colour (0xff4a3a2a) };
        for (int i = 0; i < 60; ++i)
        {
            // Declarators are evaluated left to right, so x and y take their random numbers in a
            // fixed order.
            const float x = random.nextFloat() * 800.0f, y = random.nextFloat() * 600.0f;
            const float r = 40.0f + random.nextFloat() * 140.0f;
            const auto tone = tones[random.nextInt (5)].withAlpha (0.25f + 0.35f * random.nextFloat());
            // The radial gradient reaches zero alpha at distance r, exactly where the ellipse
            // ends, so no blob shows a hard rim.
            g.setGradientFill (juce::ColourGradient (tone, x, y, tone.withAlpha (0.0f), x + r, y, true));
            g.fillEllipse (x - r, y - r, 2 * r, 2 * r);
        }
        // A few warm highlights, as from lamps far behind.
        for (int i = 0; i < 8; ++i)
        {
            const float x = random.nextFloat() * 800.0f, y = random.nextFloat() * 600.0f, r = 18.0f + random.nextFloat() * 30.0f;
            const auto tone = juce::Colour (0xffc08a4a).withAlpha (0.18f);
            g.setGradientFill (juce::ColourGradient (tone, x, y, tone.withAlpha (0.0f), x + r, y, true));
            g.fillEllipse (x - r, y - r, 2 * r, 2 * r);
        }
        // A vignette: clear at the centre and darkest at the corners, which lie 500 units away,
        // the radius of this gradient.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 400, 300, juce::Colour (0xa0000000), 0, 0, true));
        g.fillAll();
    }

    void drawPlateShadow (juce::Graphics& g)
    {
        // Stacks 14 faint rounded rectangles, from 22.4 units of growth down to 1.6. Their alphas
        // build up: the outermost band gets a single 5% layer, while next to the plate all 14
        // overlap to about 51% black, which gives a soft edge without a blur.
        for (int i = 14; i > 0; --i)
        {
            const float grow = static_cast<float> (i) * 1.6f;
            g.setColour (juce::Colours::black.withAlpha (0.05f));
            // The corner radius grows with the rectangle, so the layers keep concentric corners.
            g.fillRoundedRectangle (plate.translated (4.0f, 7.0f).expanded (grow), plateCorner + grow);
        }
    }

    // Brushed metal: rows of slightly different grey, smeared along x. The
    // look was tuned at about five pixels per editor pixel; at fewer, the
    // streaks keep their length on the plate and the per-pixel noise is
    // turned down by as much as the fewer pixels averaged on screen let it
    // show more.
    juce::Image brushedMetal (int width, int height)
    {
        // The pixel density at which the constants below were chosen, about 4.94 pixels per editor
        // unit against 2 here.
        constexpr float tunedScale = 3948.0f / 800.0f;
        // Raising the pole to the ratio of the densities keeps the decay per editor unit: 0.97
        // becomes about 0.928, and two pixels now fade as much as 4.94 did before.
        const float smearPole = std::pow (0.97f, tunedScale / scale);
        // About 0.64 at the present scale. It is applied to the row offset and the grain, not to
        // the smear.
        const float noiseScale = std::sqrt (scale / tunedScale);
        // The image is not cleared, which is fine as long as the loops below write every pixel.
        juce::Image metal (juce::Image::RGB, width, height, false);
        juce::Random random (7);
        juce::Image::BitmapData pixels (metal, juce::Image::BitmapData::writeOnly);
        std::vector<float> streak (static_cast<size_t> (width));
        for (int y = 0; y < height; ++y)
        {
            // One offset for the whole row, at most 4.5 greys either way before noiseScale.
            const float row = (random.nextFloat() - 0.5f) * 9.0f * noiseScale;
            // Starts again at zero for each row, so streaks do not carry over from the row above.
            float smear = 0.0f;
            for (int x = 0; x < width; ++x)
            {
                // A one-pole low-pass over white noise. Its two weights add up to 1, so the result
                // stays within 20 greys of zero however long the row is.
                smear = smearPole * smear + (1.0f - smearPole) * (random.nextFloat() - 0.5f) * 40.0f;
                streak[static_cast<size_t> (x)] = smear;
            }
            // A second pass, because the smear takes all its random numbers for the row before the
            // grain does. Merging the loops would interleave the draws and change the pattern.
            for (int x = 0; x < width; ++x)
            {
                const float grain = (random.nextFloat() - 0.5f) * 3.0f * noiseScale;
                const float v = 196.0f + row + streak[static_cast<size_t> (x)] + grain;
                const auto grey = static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, v));
                // A warm tint: grey 196 becomes red 202 and blue 187. The limits are applied as
                // int, before the cast to 8 bits could wrap.
                pixels.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> (juce::jmin (255, grey + 6)), grey,
                                                           static_cast<juce::uint8> (juce::jmax (0, grey - 9))));
            }
        }
        return metal;
    }

    void drawPlate (juce::Graphics& g)
    {
        juce::Path outline;
        outline.addRoundedRectangle (plate, plateCorner);
        {
            // Limits the clip to the metal image. The bevel stroke further down straddles the
            // outline, and its outer half would be cut off if the clip were still in force.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (outline);
            // The plate's size in image pixels, 1448 x 1052, so the metal is made at one pixel per
            // image pixel and its grain is not blurred by resampling.
            const auto pixels = (plate * scale).getSmallestIntegerContainer();
            g.setOpacity (1.0f); // images draw at the current colour's alpha
            g.drawImage (brushedMetal (pixels.getWidth(), pixels.getHeight()), plate);
        }
        // Light from above: brighter at the top, a little darker below.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0, plate.getY(),
                                                 juce::Colours::black.withAlpha (0.12f), 0, plate.getBottom(), false));
        g.fillPath (outline);
        // Bevel: a bright upper-left edge, a dark lower-right one.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.8f), plate.getX(), plate.getY(),
                                                 juce::Colours::black.withAlpha (0.55f), plate.getRight(), plate.getBottom(), false));
        g.strokePath (outline, juce::PathStrokeType (1.6f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // A thin dark line just inside the bevel. Its corner radius is reduced along with the
        // rectangle so the gap stays nearly even.
        g.drawRoundedRectangle (plate.reduced (2.2f), plateCorner - 2.0f, 0.5f);
    }

    void drawScrew (juce::Graphics& g, juce::Point<float> centre)
    {
        const float r = 6.5f;
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // The shadow goes down first, offset to the lower right, and the head then covers all but
        // a sliver of it.
        g.fillEllipse (centre.x - r + 0.8f, centre.y - r + 1.4f, 2 * r, 2 * r);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeae4), centre.x - r, centre.y - r,
                                                 juce::Colour (0xff6a6560), centre.x + r, centre.y + r, false));
        g.fillEllipse (centre.x - r, centre.y - r, 2 * r, 2 * r);
        g.setColour (juce::Colour (0xff4a4540));
        g.drawEllipse (centre.x - r, centre.y - r, 2 * r, 2 * r, 0.5f);
        juce::Path slot;
        // Built round the origin, so that the rotation below turns the slot about its own middle
        // before it is moved to the screw.
        slot.addRoundedRectangle (-r * 0.8f, -0.7f, r * 1.6f, 1.4f, 0.6f);
        g.setColour (juce::Colour (0xff2a2622));
        g.fillPath (slot, juce::AffineTransform::rotation (0.6f).translated (centre));
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        // The light copy lies slightly lower over the dark slot, leaving the upper edge dark and
        // the lower one lit.
        g.fillPath (slot, juce::AffineTransform::rotation (0.6f).translated (centre.translated (0.3f, 0.9f)));
    }

    // A recessed well: a dark shadow ring to the upper left, a highlight to
    // the lower right, the well's colour inside.
    void drawWell (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour)
    {
        // A fixed radius in editor units; the size of the control's bounds does not change the
        // well.
        const float r = 54.0f;
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), centre.x - r, centre.y - r,
                                                 juce::Colours::white.withAlpha (0.65f), centre.x + r, centre.y + r, false));
        // Two units larger than the well painted over it, so what remains visible is a narrow rim.
        g.fillEllipse (centre.x - r - 2.0f, centre.y - r - 2.0f, 2 * r + 4.0f, 2 * r + 4.0f);
        // Radial, centred 0.4 r above the middle and fully dark at the bottom edge, so the well
        // looks lit from above.
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.25f), centre.x, centre.y - r * 0.4f, colour.darker (0.6f),
                                                 centre.x, centre.y + r, true));
        g.fillEllipse (centre.x - r, centre.y - r, 2 * r, 2 * r);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (centre.x - r, centre.y - r, 2 * r, 2 * r, 0.8f);
    }

    void drawCaptionPlate (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour)
    {
        // Shadow, face, edge and text are painted in this order because each partly covers the one
        // before.
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillRoundedRectangle (area.translated (0.6f, 1.0f), 2.5f);
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.2f), 0, area.getY(), colour.darker (0.3f), 0, area.getBottom(), false));
        g.fillRoundedRectangle (area, 2.5f);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawRoundedRectangle (area.reduced (0.3f), 2.5f, 0.4f);
        g.setColour (juce::Colour (0xffe9e4da));
        g.setFont (captionFont (10.5f));
        g.drawText (text, area, juce::Justification::centred);
    }

    void drawValueWindow (juce::Graphics& g, const layout::Bounds& b)
    {
        // The window is inset by 4 units at the sides and 2 above and below: bounds of 60 x 20
        // give a window of 52 x 16.
        const juce::Rectangle<float> area (static_cast<float> (b.x) + 4.0f, static_cast<float> (b.y) + 2.0f,
                                           static_cast<float> (b.width) - 8.0f, static_cast<float> (b.height) - 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        // Painted before the dark face and shifted to the lower right, so it shows as a thin
        // bright lip there.
        g.fillRoundedRectangle (area.translated (0.5f, 0.8f), 2.0f);
        g.setColour (juce::Colour (0xff121110));
        g.fillRoundedRectangle (area, 2.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (area, 2.0f, 0.6f);
    }

    void drawButtonDisc (juce::Graphics& g, const layout::Bounds& b)
    {
        const auto area = juce::Rectangle<float> (static_cast<float> (b.x), static_cast<float> (b.y), static_cast<float> (b.width),
                                                  static_cast<float> (b.height));
        // Discs wider than 30 units get the thicker ring. It lies outside the control's bounds, so
        // neighbours need room for it.
        const float ring = b.width > 30 ? 2.6f : 1.8f;
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillEllipse (area.translated (0.8f, 1.4f).expanded (ring));
        g.setColour (juce::Colour (0xff0c0a09));
        g.fillEllipse (area.expanded (ring));
        // A lamp that is off: a dim, deep orange, so that the lit disc laid
        // over it by the button reads as lit at a glance.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8c4418), area.getCentreX() - 4.0f, area.getY() + 3.0f,
                                                 juce::Colour (0xff40180a), area.getCentreX(), area.getBottom(), true));
        g.fillEllipse (area.reduced (0.8f));
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        // A gloss spot two fifths of the disc's width: on a 40-unit disc it is 16 across, moved
        // 4.8 left and 6.4 up.
        g.fillEllipse (area.reduced (area.getWidth() * 0.3f).translated (-area.getWidth() * 0.12f, -area.getHeight() * 0.16f));
    }

    // Dark lettering with a light line below it, as if engraved.
    void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                       juce::Justification justification = juce::Justification::centred)
    {
        g.setFont (font);
        // The light copy has to come first, or it would cover the dark lettering instead of edging
        // it.
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.drawText (text, area.translated (0.0f, 0.7f), justification);
        g.setColour (juce::Colour (0xff24201c));
        g.drawText (text, area, justification);
    }

    void drawLayout (juce::Graphics& g)
    {
        // The x centres of the four columns. Captions are centred on these, whereas the wells
        // follow layout::controls, so the two must agree.
        const float columns[] = { 155.0f, 318.0f, 486.0f, 642.0f };

        // The light caption strip across the top.
        const juce::Rectangle<float> strip (66.0f, 117.0f, 664.0f, 20.0f);
        g.setColour (juce::Colour (0xffe8e4dc));
        g.fillRoundedRectangle (strip, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.drawRoundedRectangle (strip, 3.0f, 0.6f);
        const char* columnCaptions[] = { "LOW FREQ", "MID FREQ", "HIGH FREQ", "LOW PASS" };
        for (int c = 0; c < 4; ++c)
            drawEngraved (g, columnCaptions[c], { columns[c] - 60.0f, strip.getY(), 120.0f, strip.getHeight() }, captionFont (11.5f));

        const auto dark = juce::Colour (0xff2b2927);
        const auto red = juce::Colour (0xff7a231b);
        const char* gainCaptions[] = { "GAIN", "GAIN", "GAIN", "HI PASS" };
        const char* qCaptions[] = { "Q", "Q", "Q", "TONE" };
        for (int c = 0; c < 4; ++c)
        {
            // The fourth column's captions sit on red plates, the other three on dark ones.
            drawCaptionPlate (g, { columns[c] - 32.0f, 260.0f, 64.0f, 18.0f }, gainCaptions[c], c == 3 ? red : dark);
            drawCaptionPlate (g, { columns[c] - 32.0f, 399.0f, 64.0f, 18.0f }, qCaptions[c], c == 3 ? red : dark);
        }

        // A well under each knob, red under the brown discs.
        for (const auto& control : layout::controls)
            if (layout::isKnob (control))
                drawWell (g,
                          { static_cast<float> (control.bounds.x + control.bounds.width / 2),
                            static_cast<float> (control.bounds.y + control.bounds.height / 2) },
                          control.knob.body == layout::KnobLook::Body::disc ? juce::Colour (0xff4a1210) : juce::Colour (0xff0e0d0d));

        // A separate pass after all the wells, so that no well can paint over a neighbour's value
        // window or button.
        for (const auto& control : layout::controls)
        {
            if (layout::isKnob (control))
                drawValueWindow (g, control.knob.readout);
            else
                drawButtonDisc (g, control.bounds);
        }

        // Single labels placed by hand, not tied to any entry in the layout.
        drawEngraved (g, "-15", { 543.0f, 98.0f, 30.0f, 14.0f }, captionFont (10.0f));
        drawEngraved (g, "LO", { 586.0f, 528.0f, 24.0f, 14.0f }, captionFont (9.5f));
        drawEngraved (g, "HI", { 676.0f, 528.0f, 24.0f, 14.0f }, captionFont (9.5f));
        // The wide spacing replaces the 0.08 set by captionFont; it is not added to it.
        drawEngraved (g, "EQUALISER", { 298.0f, 544.0f, 200.0f, 16.0f }, captionFont (13.0f).withExtraKerningFactor (0.35f));

        // The title at the top right, right of the small disc.
        drawEngraved (g, "Corvane Kestrum", { 552.0f, 74.0f, 190.0f, 26.0f },
                      juce::Font ("DejaVu Serif", 20.0f, juce::Font::bold | juce::Font::italic), juce::Justification::centredRight);

        // Each screw sits 14 units in from the two nearest plate edges, so these points have to
        // move if the plate changes.
        for (const auto& screw : { juce::Point<float> (50.0f, 66.0f), juce::Point<float> (746.0f, 66.0f),
                                   juce::Point<float> (50.0f, 564.0f), juce::Point<float> (746.0f, 564.0f) })
            drawScrew (g, screw);
    }
} // namespace

juce::Image drawFaceplate()
{
    juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Must come before any drawing: the helpers pass editor units, and this turns (800, 600) into
    // pixel (1600, 1200).
    g.addTransform (juce::AffineTransform::scale (scale, static_cast<float> (imageHeight) / 600.0f));

    drawBackground (g);
    drawPlateShadow (g);
    drawPlate (g);
    drawLayout (g);
    return image;
}

} // namespace kestrum::artwork
