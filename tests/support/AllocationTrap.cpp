/*
 * Counts heap allocations made on the current thread while an AllocationTrap is armed. Under
 * clang's ThreadSanitizer a malloc hook installed at startup does the counting. Otherwise every
 * global operator new form is replaced: each goes through malloc or aligned_alloc and bumps the
 * counter first, and every operator delete form releases with free. A trap records the counter and
 * the previous armed flag when built and arms the thread. Its destructor puts the flag back, so
 * traps nest, and count() reports the growth since construction.
 */
#include "support/AllocationTrap.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TEMBREL_SANITIZER_OWNS_NEW 1
#endif
#endif

namespace {

// Thread-local, so allocations on other threads never reach a trap on this one.
thread_local bool armed = false;
thread_local std::size_t allocations = 0;

}  // namespace

#ifdef TEMBREL_SANITIZER_OWNS_NEW

// clang's ThreadSanitizer links its own operator new and delete whole, so
// they cannot be replaced here; its allocation hook counts instead.
#include <sanitizer/allocator_interface.h>

namespace {

void countAllocation(const volatile void*, std::size_t) {
    if (armed) ++allocations;
}

void ignoreFree(const volatile void*) {}

// Runs at static initialisation, so the hook is in place before any test arms a trap; the result
// is kept only to force that call.
[[maybe_unused]] const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) != 0;

}  // namespace

#else

namespace {

void* allocate(std::size_t size) {
    if (armed) ++allocations;
    // A zero-byte request becomes one byte, because malloc(0) may return null, which would be
    // thrown here as bad_alloc.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (armed) ++allocations;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment; size 10 with alignment 64
    // gives (10 + 63) / 64 * 64 = 64.
    std::size_t rounded = (size + a - 1) / a * a;
    // Size 0 rounds to 0, so one whole alignment unit is asked for instead.
    if (rounded == 0) rounded = a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
// The nothrow forms too (std::stable_sort's buffer uses them): left to the
// sanitizer's own versions they would be freed here by a different allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow forms are counted the same way, and turn bad_alloc into a null return.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
// Plain free fits every delete form here because each pointer came from malloc or aligned_alloc
// above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#endif

namespace tembrel::test {

// Arms after taking the snapshot, so allocations inside a nested trap count in the outer one as
// well.
AllocationTrap::AllocationTrap() : start_(allocations), wasArmed_(armed) { armed = true; }

AllocationTrap::~AllocationTrap() { armed = wasArmed_; }

// A snapshot of 5 and a counter now at 8 give 3.
std::size_t AllocationTrap::count() const { return allocations - start_; }

}  // namespace tembrel::test
