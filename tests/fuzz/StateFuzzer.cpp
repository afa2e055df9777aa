// Arbitrary bytes as the component state of the built bundle, as a host
// restores a project (see HostedState.h).

#include "HostedState.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    kestrum::fuzz::restoreAndCheck (juce::MemoryBlock (data, size));
    return 0;
}
