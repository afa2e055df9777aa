#pragma once

#include <array>

namespace kestrum
{

// One block's view of the seventeen parameters, taken once at the start of
// the block so that every stage of it sees the same settings.
struct ChainSettings
{
    struct Band
    {
        float frequency = 1000.0f;
        float gainDb = 0.0f;
        float bandwidth = 1.0f;
        bool bypassed = false;
    };

    std::array<Band, 3> bells {}; // low, mid, high
    float highPassCutoff = 10.0f;
    float lowPassCutoff = 22000.0f;
    float tiltDb = 0.0f;
    bool toneBypassed = false;
    bool gainStageOn = false;
};

} // namespace kestrum
