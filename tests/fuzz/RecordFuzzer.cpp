// Arbitrary bytes to the plug-in's own record reader, as the VST3 layer hands
// it what is left after the trailer. Invariants: no crash, every parameter in
// range and on its step, and the record written then read back into a second
// instance gives the same values; what the plug-in writes always passes the
// record check the host tool applies to a state file.

#include "Invariants.h"

#include "processor/GainProcessor.h"
#include "processor/RecordLayout.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Made once and never destroyed: the framework's own statics go first
    // at exit, and a run ends with exit().
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new kestrum::GainProcessor();
    static auto& copy = *new kestrum::GainProcessor();
    juce::ignoreUnused (framework);

    processor.setStateInformation (data, static_cast<int> (size));
    kestrum::fuzz::checkParameters (processor);

    juce::MemoryBlock record;
    processor.getStateInformation (record);
    if (kestrum::record::check (record.getData(), record.getSize()))
        kestrum::fuzz::violated ("the record written fails the record check");
    copy.setStateInformation (record.getData(), static_cast<int> (record.getSize()));
    juce::MemoryBlock again;
    copy.getStateInformation (again);
    if (again != record)
        kestrum::fuzz::violated ("a record read back differs");
    return 0;
}
