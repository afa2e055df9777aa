#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace kestrum
{

// The decoded artwork, shared by every editor and knob of the process and
// kept until the framework shuts down. The framework's image cache lets a
// picture go a few seconds after the last editor closes, so the next open
// would decode the faceplate again; and each knob parsing its own body would
// parse the same two drawings twelve times.
//
// Everything is decoded when the first editor asks for it, on the message
// thread: an instance whose editor is never opened costs nothing here, and
// the module starts no thread of its own (hosts create instances on several
// threads at once and unload the module when the last one goes). Message
// thread only.
class ArtworkStore : private juce::DeletedAtShutdown
{
public:
    ~ArtworkStore() override;

    // The faceplate at twice the editor's size, and the same at the
    // editor's size for screens of ordinary density.
    const juce::Image& faceplate();
    const juce::Image& faceplateAtEditorSize();

    // Keyed by the embedded data itself: one entry per drawing.
    const juce::Drawable* knobBody (const char* svg, int size);
    const juce::Image& knobCap (const char* png, int size);

    JUCE_DECLARE_SINGLETON (ArtworkStore, false)

private:
    ArtworkStore() = default;
    void collectFaceplates();

    struct Faceplates
    {
        juce::Image full, editorSize;
    };
    static Faceplates decodeFaceplates();

    Faceplates faceplates;
    std::map<const char*, std::unique_ptr<juce::Drawable>> bodies;
    std::map<const char*, juce::Image> caps;
};

} // namespace kestrum
