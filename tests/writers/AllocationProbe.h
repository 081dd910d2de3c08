// The largest single allocation made through operator new while a probe is alive: a check that
// a piece of code sizes its buffers from what it needs, not from some larger bound. The test
// binary that links AllocationProbe.cpp replaces the global operator new and delete.
#pragma once

#include <cstddef>

class AllocationProbe {
  public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    std::size_t largest() const;
};
