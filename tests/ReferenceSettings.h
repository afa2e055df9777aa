#pragma once

#include <vector>

namespace kestrum::test
{

// A setting that reaches every band, the tone section and the gain stage:
// what the sound tests compare between the classes, the bundle and the
// modules of every target.
struct Setting
{
    const char* id;
    const char* text;
    float value;
};

inline const std::vector<Setting> referenceSettings {
    { "lowbellgain", "6", 6.0f },     { "lowbellfrequency", "120", 120.0f }, { "midbellbandwith", "0.7", 0.7f },
    { "midbellgain", "-4.5", -4.5f }, { "highbellgain", "3", 3.0f },          { "highpasscutoff", "60", 60.0f },
    { "tiltgain", "-1.5", -1.5f },    { "gainstageOn", "on", 1.0f },
};

} // namespace kestrum::test
