#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <thread>
#include <memory>

namespace kestrum
{

// The decoded artwork, shared by every editor and knob of the process and
// kept until the framework shuts down. The framework's image cache lets a
// picture go a few seconds after the last editor closes, so the next open
// would decode the faceplate again; and each knob parsing its own body would
// parse the same two drawings twelve times.
//
// The faceplate is decoded on a background thread as soon as a plug-in
// instance exists (see prepareInBackground), so a host that asks for the
// editor later finds it ready. Message thread only, apart from that job.
class ArtworkStore : private juce::DeletedAtShutdown
{
public:
    ~ArtworkStore() override;

    // Starts decoding the faceplate unless that has begun already.
    void prepareInBackground();

    // Waits for that decoding, if it is running (the result is kept). A
    // processor going away calls it: no thread of the module may outlive
    // the last instance, since the host may then unload the module.
    void finishBackgroundWork();

    // The faceplate at twice the editor's size (waits for the background
    // job if it is still running), and the same at the editor's size for
    // screens of ordinary density.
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

    std::thread job;
    Faceplates fromBackground; // written by the job, read after it is joined
    Faceplates faceplates;
    std::map<const char*, std::unique_ptr<juce::Drawable>> bodies;
    std::map<const char*, juce::Image> caps;
};

} // namespace kestrum
