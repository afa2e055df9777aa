#pragma once

#include <cstddef>

namespace kestrum::test
{

// Counts heap allocations made by the current thread while a scope is
// alive. The test executable replaces the global operator new to count.
class CountAllocations
{
public:
    CountAllocations();
    ~CountAllocations();
    std::size_t count() const;

    // False under the sanitizers, whose allocators count only operator new.
    static bool seesCAllocations();

    // False under AddressSanitizer, where nothing is counted.
    static bool available();
};

} // namespace kestrum::test
