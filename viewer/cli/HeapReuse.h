// How the host application's allocator treats memory freed between files.
#pragma once

namespace viewer::cli {

// Keeps freed heap memory for the next file instead of handing it back to the kernel after
// each one. A run writes file after file, each allocating and freeing about the same buffers;
// with the allocator's starting thresholds, a file whose buffers pass 128 KiB in all (a small
// image with its embedded thumbnail) gives the heap's top back when it is done and takes it
// again, page fault by page fault, for the next. The thresholds set are the highest the
// allocator would raise its own to after one large buffer.
void keepFreedHeapForReuse();

}  // namespace viewer::cli
