#pragma once

#include "dsp/SimdPath.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace kestrum::test
{

// A run with KESTRUM_SIMD set runs the chain (in this process and in the
// loaded module alike) on that instruction set. On a CPU without it nothing
// runs, and the run says it skipped and why (as a skipped test says it, so
// CTest shows it skipped), never passing on another set. A name that is no
// set fails the run. Returns the exit code to end with, or -1 to go on.
inline int exitCodeForSimdPath()
{
    const char* named = std::getenv ("KESTRUM_SIMD");
    if (named == nullptr)
        return -1;
    for (const auto path : allSimdPaths)
        if (std::strcmp (named, nameOf (path)) == 0)
        {
            if (isAvailable (path))
                return -1;
            std::cout << "[  SKIPPED ] this CPU or system cannot run the " << named << " loops\n";
            return 0;
        }
    std::cerr << "KESTRUM_SIMD names no instruction set the chain has: " << named << "\n";
    return 1;
}

} // namespace kestrum::test
