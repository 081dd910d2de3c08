/*
 * Counts bytes against one process-wide limit shared by MuPDF's allocations and the charges other
 * code takes by hand. Both go through reserve before the memory is used and unreserve once it is
 * given back, so two atomics carry all the shared state and no lock is needed. The allocator hooks
 * write each block's size in front of it, which lets free and realloc return the exact amount;
 * MemoryCharge keeps its amount in the object instead.
 */
#include "viewer/pdf/MemoryBudget.h"

#include <algorithm>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/MuContext.h"

namespace viewer::pdf {

namespace {

// Each block starts with a header holding its size, padded so that what MuPDF gets keeps
// malloc's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(std::size_t));

std::atomic<std::uint64_t> budget{DecodeLimits{}.memoryBytes};
std::atomic<std::uint64_t> inUse{0};
thread_local std::uint64_t refusals = 0;

// Takes n bytes of the budget; false (and counts a refusal) when they are not there.
bool reserve(std::uint64_t n) {
    std::uint64_t now = inUse.load(std::memory_order_relaxed);
    // A failed exchange reloads now, so the limit is tested again with what other threads took
    // meanwhile.
    do {
        // Subtracts from the budget because now + n could wrap. With a budget of 100 and 70 in
        // use, 30 more pass and 31 are refused.
        if (n > budget.load(std::memory_order_relaxed) ||
            now > budget.load(std::memory_order_relaxed) - n) {
            ++refusals;
            return false;
        }
    } while (!inUse.compare_exchange_weak(now, now + n, std::memory_order_relaxed));
    return true;
}

void unreserve(std::uint64_t n) {
    inUse.fetch_sub(n, std::memory_order_relaxed);
}

void* blockOf(void* p) {
    return static_cast<char*>(p) - kHeader;
}

std::size_t sizeOf(void* p) {
    std::size_t size = 0;
    std::memcpy(&size, blockOf(p), sizeof size);
    return size;
}

void* userOf(void* block, std::size_t size) {
    std::memcpy(block, &size, sizeof size);
    return static_cast<char*>(block) + kHeader;
}

// The hooks are called from inside MuPDF: C only, nothing thrown.
void* budgetMalloc(void*, std::size_t size) noexcept {
    if (size > SIZE_MAX - kHeader || !reserve(size)) {
        return nullptr;
    }
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        unreserve(size);
        return nullptr;
    }
    return userOf(block, size);
}

void budgetFree(void*, void* p) noexcept {
    if (p == nullptr) {
        return;
    }
    unreserve(sizeOf(p));
    std::free(blockOf(p));
}

void* budgetRealloc(void* opaque, void* p, std::size_t size) noexcept {
    if (p == nullptr) {
        return budgetMalloc(opaque, size);
    }
    if (size == 0) {
        budgetFree(opaque, p);
        return nullptr;
    }
    std::size_t old = sizeOf(p);
    // Only growth is reserved, and before realloc: 100 to 160 bytes takes 60. A shrink is given
    // back after realloc succeeds, since on failure the old block keeps its size.
    if (size > SIZE_MAX - kHeader || (size > old && !reserve(size - old))) {
        return nullptr;
    }
    void* block = std::realloc(blockOf(p), size + kHeader);
    if (block == nullptr) {
        if (size > old) {
            unreserve(size - old);
        }
        return nullptr;  // the old block stands, as realloc leaves it
    }
    if (size < old) {
        unreserve(old - size);
    }
    return userOf(block, size);
}

const fz_alloc_context kAllocator = {nullptr, budgetMalloc, budgetRealloc, budgetFree};

}  // namespace

const fz_alloc_context* budgetedAllocator() {
    return &kAllocator;
}

void setMemoryBudget(std::uint64_t bytes) {
    // Lowering it below what is in use frees nothing; reservations fail until enough is given
    // back.
    budget = bytes;
}

std::uint64_t memoryBudget() {
    return budget.load();
}

std::uint64_t memoryInUse() {
    return inUse.load();
}

std::uint64_t memoryRefusalsOnThisThread() {
    return refusals;
}

MemoryCharge::~MemoryCharge() {
    unreserve(bytes_);
}

MemoryCharge::MemoryCharge(MemoryCharge&& other) noexcept : bytes_(other.bytes_) {
    // Without this both destructors would give back the same bytes.
    other.bytes_ = 0;
}

MemoryCharge& MemoryCharge::operator=(MemoryCharge&& other) noexcept {
    if (this != &other) {
        unreserve(bytes_);
        bytes_ = other.bytes_;
        other.bytes_ = 0;
    }
    return *this;
}

bool MemoryCharge::add(std::uint64_t n) {
    if (!reserve(n)) {
        return false;
    }
    bytes_ += n;
    return true;
}

void MemoryCharge::drop(std::uint64_t n) {
    // Capped so that bytes held by others stay counted.
    n = std::min(n, bytes_);
    unreserve(n);
    bytes_ -= n;
}

}  // namespace viewer::pdf
