// The memory budget of the PDF layer: the bytes MuPDF holds (its context allocates through
// the budget, see MuContext), the bytes of the element trees built from pages and those of
// JPEG 2000 decoding (openjpeg's working memory and the samples it delivers). An
// allocation that would take them past the budget is refused, so that MuPDF fails it as out
// of memory and a page walk stops, instead of the process growing without bound. Safe to use
// from several threads at once.
#pragma once

#include <cstdint>

namespace viewer::pdf {

void setMemoryBudget(std::uint64_t bytes);
std::uint64_t memoryBudget();
// Bytes held now (as asked for, without the allocator's own bookkeeping).
std::uint64_t memoryInUse();
// How many allocations the budget has refused on the calling thread: a change across a
// failed MuPDF call tells that the budget, not the data, made it fail.
std::uint64_t memoryRefusalsOnThisThread();

// Budget held by something outside MuPDF (a page's element tree, a JPEG 2000 decode), given
// back when it goes.
class MemoryCharge {
  public:
    MemoryCharge() = default;
    ~MemoryCharge();
    MemoryCharge(MemoryCharge&& other) noexcept;
    MemoryCharge& operator=(MemoryCharge&& other) noexcept;
    MemoryCharge(const MemoryCharge&) = delete;
    MemoryCharge& operator=(const MemoryCharge&) = delete;

    // Takes n more bytes; false (nothing taken, a refusal counted) when they are not there.
    bool add(std::uint64_t n);
    // Gives back n of the bytes taken (all of them, when it holds fewer).
    void drop(std::uint64_t n);
    std::uint64_t bytes() const { return bytes_; }

  private:
    std::uint64_t bytes_ = 0;
};

}  // namespace viewer::pdf
