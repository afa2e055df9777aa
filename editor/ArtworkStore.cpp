#include "ArtworkStore.h"

#include "FaceplateLayout.h"
#include "KestrumArtwork.h"

namespace kestrum
{

JUCE_IMPLEMENT_SINGLETON (ArtworkStore)

ArtworkStore::~ArtworkStore()
{
    clearSingletonInstance();
}

namespace
{
    // Exactly half the size, each pixel the mean of the four it covers: as
    // good as any filter for a 2 : 1 reduction, at a fraction of the cost.
    juce::Image halved (const juce::Image& full)
    {
        const int width = full.getWidth() / 2, height = full.getHeight() / 2;
        const auto source = full.convertedToFormat (juce::Image::RGB);
        juce::Image half (juce::Image::RGB, width, height, false);
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (half, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            const auto* top = in.getLinePointer (2 * y);
            const auto* bottom = in.getLinePointer (2 * y + 1);
            auto* row = out.getLinePointer (y);
            for (int x = 0; x < width; ++x)
                for (int byte = 0; byte < 3; ++byte) // the same three bytes, whatever their order
                {
                    const int a = 2 * x * in.pixelStride + byte, b = a + in.pixelStride;
                    row[x * out.pixelStride + byte] = static_cast<juce::uint8> ((top[a] + top[b] + bottom[a] + bottom[b] + 2) / 4);
                }
        }
        return half;
    }

    // The first use of a typeface reads its font file; the readouts and the
    // hidden parameter list use the default one.
    void loadTypefaces()
    {
        for (const auto style : { juce::Font::plain, juce::Font::bold })
            juce::Font (15.0f, style).getTypefacePtr();
    }
} // namespace

ArtworkStore::Faceplates ArtworkStore::decodeFaceplates()
{
    Faceplates f;
    f.full = juce::ImageFileFormat::loadFrom (KestrumArtwork::faceplate_jpg, KestrumArtwork::faceplate_jpgSize);
    if (f.full.getWidth() == 2 * layout::editorWidth && f.full.getHeight() == 2 * layout::editorHeight)
        f.editorSize = halved (f.full);
    return f;
}

void ArtworkStore::collectFaceplates()
{
    if (! faceplates.full.isValid())
    {
        faceplates = decodeFaceplates();
        loadTypefaces();
    }
}

const juce::Image& ArtworkStore::faceplate()
{
    collectFaceplates();
    return faceplates.full;
}

const juce::Image& ArtworkStore::faceplateAtEditorSize()
{
    collectFaceplates();
    return faceplates.editorSize;
}

const juce::Drawable* ArtworkStore::knobBody (const char* svg, int size)
{
    auto& body = bodies[svg];
    if (body == nullptr)
        if (auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (svg, size)))
            body = juce::Drawable::createFromSVG (*xml);
    return body.get();
}

const juce::Image& ArtworkStore::knobCap (const char* png, int size)
{
    auto& cap = caps[png];
    if (! cap.isValid())
        cap = juce::ImageFileFormat::loadFrom (png, static_cast<size_t> (size));
    return cap;
}

} // namespace kestrum
