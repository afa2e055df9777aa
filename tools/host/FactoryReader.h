#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace kestrum::host
{

struct FactoryClass
{
    juce::String category;
    juce::String subCategories;
    juce::String name;
    juce::String vendor;
    juce::String version;
    juce::String sdkVersion;
    std::array<uint8_t, 16> classId {};
    int cardinality = 0;
    uint32_t classFlags = 0;
};

struct FactoryInfo
{
    juce::String vendor;
    juce::String url;
    juce::String email;
    int flags = 0;
    juce::Array<FactoryClass> classes;
};

// The module file inside a VST3 bundle for this machine.
juce::File moduleBinaryOf (const juce::File& bundle);

// Opens the module as a host does (entry point, factory) and reads the
// factory's own description and class list, then closes it again.
std::optional<FactoryInfo> readFactory (const juce::File& bundle, juce::String& error);

juce::String classIdAsHex (const std::array<uint8_t, 16>& classId);

} // namespace kestrum::host
