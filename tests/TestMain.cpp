#include <juce_events/juce_events.h>

#include "tests/SimdPathEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // Nothing in this process needs an X server: editors are painted into
    // images. A display it was started with may be the private Xvfb of a
    // run in parallel that goes away under it; a display name that never
    // resolves keeps every test apart. Tests that want a display start
    // their own and pass it on explicitly.
   #if JUCE_LINUX
    setenv ("DISPLAY", ":kestrum-tests-have-no-display", 1);
   #endif

    // Processors, editors and hosted modules all need the message manager.
    const juce::ScopedJuceInitialiser_GUI framework;
    testing::InitGoogleTest (&argc, argv);
    // Listing the tests (CTest's discovery) needs no instruction set.
    if (! testing::GTEST_FLAG (list_tests))
        if (const int code = kestrum::test::exitCodeForSimdPath(); code >= 0)
            return code;
    return RUN_ALL_TESTS();
}
