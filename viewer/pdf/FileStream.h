// A MuPDF stream over a file descriptor, read in blocks with pread. MuPDF seeks its file for
// every object it loads and for every refill of a filter reading from it; a seek that lands in
// the block held only moves the read pointer, so those cost no system call. pread leaves the
// descriptor's file offset alone: streams on different threads may read one descriptor.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstddef>

namespace viewer::pdf {

// Chosen by measurement (bench/scaling): larger blocks gain nothing on small objects and cost
// a worker's memory; smaller ones add reads on large image streams.
inline constexpr std::size_t kFileBlockBytes = 64 * 1024;

enum class DescriptorOwnership {
    Borrowed,  // the caller closes the descriptor, after the stream and what holds it are gone
    Owned,     // the stream closes it when dropped (also when it cannot be made)
};

// MuPDF code: throws a MuPDF error (call it under guarded or fz_try). Reads and seeks that fail
// throw FZ_ERROR_GENERIC (this MuPDF has no error code of its own for them) naming the failed call
// and errno's reason.
fz_stream* openFileStream(fz_context* ctx, int fd, DescriptorOwnership ownership,
                          std::size_t blockBytes = kFileBlockBytes);

// The PDF document read through such a stream, which the document keeps: an owned descriptor
// is closed when the document is dropped (or at once when it cannot be opened). MuPDF code.
pdf_document* openPdfOnDescriptor(fz_context* ctx, int fd, DescriptorOwnership ownership);

}  // namespace viewer::pdf
