#pragma once

#include "dsp/SimdPath.h"

#include <vector>

namespace kestrum::test
{

// Every instruction set of the chain's loops that this machine can run.
inline std::vector<SimdPath> availablePaths()
{
    std::vector<SimdPath> paths;
    for (const auto path : { SimdPath::sse2, SimdPath::fma })
        if (isAvailable (path))
            paths.push_back (path);
    return paths;
}

} // namespace kestrum::test
