// kestrum-artwork: draws the faceplate, the two knob bodies and the two caps
// into a folder. scripts/make-artwork.sh runs it; the results are committed
// in resources/, so a build never depends on this program.

#include "Caps.h"
#include "Faceplate.h"
#include "KnobBodies.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool write (juce::ImageFileFormat&& format, const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && format.writeImageToStream (image, out);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    return write (juce::PNGImageFormat(), image, file);
}

// The faceplate is a photograph-like picture without transparency: at high
// quality a JPEG of it decodes in half the time of a 256-colour PNG and
// keeps its gradients smoother.
bool writeJpeg (const juce::Image& image, const juce::File& file)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    return write (std::move (jpeg), image, file);
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;
    if (argc != 2)
    {
        std::cerr << "usage: kestrum-artwork OUTPUT_FOLDER\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    using namespace kestrum::artwork;
    const bool ok = folder.getChildFile ("flutedKnob.svg").replaceWithText (flutedKnobSvg())
                 && folder.getChildFile ("discKnob.svg").replaceWithText (discKnobSvg())
                 && writePng (darkCap(), folder.getChildFile ("darkCap.png"))
                 && writePng (brightCap(), folder.getChildFile ("brightCap.png"))
                 && writeJpeg (drawFaceplate(), folder.getChildFile ("faceplate.jpg"));
    if (! ok)
    {
        std::cerr << "kestrum-artwork: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
