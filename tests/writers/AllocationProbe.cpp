/*
 * Replaces the global allocation functions with malloc and free and, while a probe lives, keeps
 * the largest size asked for in one call. The flag and the maximum are shared by the whole
 * process, so every thread's allocations count and probes must not overlap: a second one resets
 * the maximum.
 */
#include "tests/writers/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> probing{false};
std::atomic<std::size_t> largestSeen{0};

void* allocate(std::size_t size) {
    if (probing.load(std::memory_order_relaxed)) {
        std::size_t seen = largestSeen.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once another thread has stored a larger
        // size.
        while (size > seen && !largestSeen.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, which operator new would turn into bad_alloc.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

AllocationProbe::AllocationProbe() {
    largestSeen.store(0);
    probing.store(true);
}

AllocationProbe::~AllocationProbe() {
    probing.store(false);
}

std::size_t AllocationProbe::largest() const {
    return largestSeen.load();
}

void* operator new(std::size_t size) {
    if (void* block = allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
