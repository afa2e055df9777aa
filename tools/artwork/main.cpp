// kestrum-artwork: draws the faceplate, the two knob bodies and the two caps
// into a folder. scripts/make-artwork.sh runs it and reduces the faceplate
// to a 256-colour palette; the results are committed in resources/, so a
// build never depends on this program.

#include "Caps.h"
#include "Faceplate.h"
#include "KnobBodies.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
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
                 && writePng (drawFaceplate(), folder.getChildFile ("faceplate-truecolour.png"));
    if (! ok)
    {
        std::cerr << "kestrum-artwork: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
