#pragma once

#include "dsp/SimdPath.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestrum::test
{

// Every instruction set of the chain's loops that this machine can run, or
// only the one a run was given (KESTRUM_SIMD; see SimdPathEnvironment).
inline std::vector<SimdPath> availablePaths()
{
    const char* named = std::getenv ("KESTRUM_SIMD");
    std::vector<SimdPath> paths;
    for (const auto path : allSimdPaths)
        if (isAvailable (path) && (named == nullptr || std::strcmp (named, nameOf (path)) == 0))
            paths.push_back (path);
    return paths;
}

} // namespace kestrum::test
