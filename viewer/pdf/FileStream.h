// A MuPDF stream over a file descriptor, read in blocks with pread. MuPDF seeks its file for
// every object it loads and for every refill of a filter reading from it; a seek that lands in
// a block held only moves the read pointer, so those cost no system call. pread leaves the
// descriptor's file offset alone: streams on different threads may read one descriptor.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstddef>

namespace viewer::pdf {

// Chosen by measurement (bench/scaling, bench PDFs): 4 KiB to 256 KiB all time alike; 64 KiB
// makes few reads of large image streams and little memory per decode-ahead worker.
inline constexpr std::size_t kFileBlockBytes = 64 * 1024;
// MuPDF often reads two places by turns (an object and the stream it points to, the page the
// reader is on and the page read ahead): a block for each.
inline constexpr std::size_t kFileBlocksHeld = 2;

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
