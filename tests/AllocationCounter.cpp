// Counts every heap allocation of the current thread: the global operator
// new is replaced, and so are the C allocation functions, since the
// framework's buffers allocate with malloc directly (with glibc, which lets
// them be replaced). Under ThreadSanitizer, which brings an allocator of its
// own, only operator new is counted. Under AddressSanitizer nothing is
// replaced at all (a replaced operator new would switch off its checks of
// new and delete), and the counting tests skip.

#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// GCC says which sanitizer is on by a macro, clang by a feature test.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) && ! defined(__SANITIZE_ADDRESS__)
  #define __SANITIZE_ADDRESS__ 1
 #endif
 #if __has_feature(thread_sanitizer) && ! defined(__SANITIZE_THREAD__)
  #define __SANITIZE_THREAD__ 1
 #endif
#endif

#if defined(__GLIBC__) && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define KESTRUM_COUNT_C_ALLOCATIONS 1 // through glibc's own entry points
#else
 #define KESTRUM_COUNT_C_ALLOCATIONS 0
#endif

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

[[maybe_unused]] inline void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

#if KESTRUM_COUNT_C_ALLOCATIONS
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}
void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}
void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}
void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}
void* aligned_alloc (std::size_t alignment, std::size_t size) { return memalign (alignment, size); }
int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    *result = memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}
void free (void* p) { __libc_free (p); }
}
#define KESTRUM_RAW_MALLOC __libc_malloc
#define KESTRUM_RAW_MEMALIGN __libc_memalign
#define KESTRUM_RAW_FREE __libc_free
#else
#define KESTRUM_RAW_MALLOC std::malloc
#define KESTRUM_RAW_MEMALIGN(a, s) std::aligned_alloc (a, ((s) + (a) - 1) / (a) * (a))
#define KESTRUM_RAW_FREE std::free
#endif

#if ! defined(__SANITIZE_ADDRESS__)
 #define KESTRUM_COUNT_ALLOCATIONS 1

namespace
{
void* allocate (std::size_t size)
{
    noteAllocation();
    if (auto* p = KESTRUM_RAW_MALLOC (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (auto* p = KESTRUM_RAW_MEMALIGN (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept { KESTRUM_RAW_FREE (p); }
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
#else
 #define KESTRUM_COUNT_ALLOCATIONS 0
#endif

namespace kestrum::test
{

CountAllocations::CountAllocations()
{
    allocations = 0;
    counting = true;
}

CountAllocations::~CountAllocations() { counting = false; }

std::size_t CountAllocations::count() const { return allocations; }

bool CountAllocations::seesCAllocations() { return KESTRUM_COUNT_C_ALLOCATIONS != 0; }

bool CountAllocations::available() { return KESTRUM_COUNT_ALLOCATIONS != 0; }

} // namespace kestrum::test
