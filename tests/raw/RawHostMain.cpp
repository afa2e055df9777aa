#include "tests/SimdPathEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // The module's message thread opens the X display it is given. Nothing
    // here needs one, and one this run was started with may be the private
    // Xvfb of a test running in parallel, which would take this process
    // with it when it goes: a name that never resolves keeps it apart.
    setenv ("DISPLAY", ":kestrum-tests-have-no-display", 1);
    testing::InitGoogleTest (&argc, argv);
    // Listing the tests (CTest's discovery) needs no instruction set.
    if (! testing::GTEST_FLAG (list_tests))
        if (const int code = kestrum::test::exitCodeForSimdPath(); code >= 0)
            return code;
    return RUN_ALL_TESTS();
}
