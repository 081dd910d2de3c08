#include "viewer/cli/HeapReuse.h"

#include <malloc.h>

namespace viewer::cli {

void keepFreedHeapForReuse() {
    // Buffers past 32 MiB keep their own mappings, returned as soon as they are freed; the heap
    // keeps up to twice that free at its top.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace viewer::cli
