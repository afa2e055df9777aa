#pragma once

// What the suite's raw LV2 hosts share: URID mapping from a fixed table and
// the built module, loaded with the system's loader.

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <string>

namespace kestrum::test
{
// URIDs from a fixed table: mapping never allocates, so the allocation
// count around run() is the module's alone.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < used; ++i)
            if (std::strcmp (uris[i].data(), uri) == 0)
                return static_cast<LV2_URID> (i + 1);
        if (used == uris.size() || std::strlen (uri) >= uris[0].size())
            return 0;
        std::strcpy (uris[used].data(), uri);
        return static_cast<LV2_URID> (++used);
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::array<std::array<char, 256>, 256> uris {};
    size_t used = 0;
};

struct Lv2Module
{
    explicit Lv2Module (const std::string& bundle)
    {
        handle = dlopen ((bundle + "/libCorvane Kestrum.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            if (auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (handle, "lv2_descriptor")))
                descriptor = entry (0);
    }
    ~Lv2Module()
    {
        if (handle != nullptr)
            dlclose (handle);
    }
    Lv2Module (const Lv2Module&) = delete;
    Lv2Module& operator= (const Lv2Module&) = delete;

    void* handle = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
};
} // namespace kestrum::test
