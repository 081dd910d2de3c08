#include "viewer/pdf/FileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace viewer::pdf {

namespace {

// Everything here runs inside MuPDF's error handling: C data only, errors by fz_throw.
struct FileBlock {
    int fd;
    bool owned;
    std::size_t capacity;
    unsigned char* data;
    std::int64_t start;  // file offset of data[0]
    std::size_t length;  // bytes of data that hold the file from start on
};

void closeOwned(int fd, DescriptorOwnership ownership) {
    if (ownership == DescriptorOwnership::Owned) {
        ::close(fd);  // not retried on EINTR: on Linux the descriptor is gone either way
    }
}

// The stream shows data[0..length) with rp somewhere inside; pos is the file offset of wp.
void showBlock(fz_stream* stm, const FileBlock& block, std::size_t at) {
    stm->rp = block.data + at;
    stm->wp = block.data + block.length;
    stm->pos = block.start + static_cast<std::int64_t>(block.length);
}

int nextBlock(fz_context* ctx, fz_stream* stm, std::size_t) {
    auto* block = static_cast<FileBlock*>(stm->state);
    // The block after the one shown (or the seek target, which pos names after a seek).
    const std::int64_t at = stm->pos;
    ssize_t n;
    do {
        n = ::pread(block->fd, block->data, block->capacity, at);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "read error: %s", std::strerror(errno));
    }
    block->start = at;
    block->length = static_cast<std::size_t>(n);
    showBlock(stm, *block, 0);
    if (n == 0) {
        return EOF;  // at or past the end of the file
    }
    return *stm->rp++;
}

// fz_seek has turned a seek from the current position into one from the start.
void seekBlock(fz_context* ctx, fz_stream* stm, std::int64_t offset, int whence) {
    auto* block = static_cast<FileBlock*>(stm->state);
    std::int64_t target = offset;
    if (whence == SEEK_END) {
        struct stat st {};
        if (::fstat(block->fd, &st) != 0) {
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(errno));
        }
        target = static_cast<std::int64_t>(st.st_size) + offset;
    } else if (whence != SEEK_SET) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(EINVAL));
    }
    if (target < 0) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(EINVAL));
    }
    const std::int64_t end = block->start + static_cast<std::int64_t>(block->length);
    if (target >= block->start && target <= end) {
        showBlock(stm, *block, static_cast<std::size_t>(target - block->start));
        return;
    }
    // Elsewhere: nothing shown, and the next read starts at the target.
    block->start = target;
    block->length = 0;
    showBlock(stm, *block, 0);
}

void dropBlock(fz_context* ctx, void* state) {
    auto* block = static_cast<FileBlock*>(state);
    closeOwned(block->fd,
               block->owned ? DescriptorOwnership::Owned : DescriptorOwnership::Borrowed);
    fz_free(ctx, block->data);
    fz_free(ctx, block);
}

}  // namespace

fz_stream* openFileStream(fz_context* ctx, int fd, DescriptorOwnership ownership,
                          std::size_t blockBytes) {
    FileBlock* block = nullptr;
    fz_var(block);
    fz_try(ctx) {
        block = fz_malloc_struct(ctx, FileBlock);
        block->fd = fd;
        block->owned = ownership == DescriptorOwnership::Owned;
        block->capacity = blockBytes > 0 ? blockBytes : 1;
        block->data = static_cast<unsigned char*>(fz_malloc(ctx, block->capacity));
    }
    fz_catch(ctx) {
        if (block != nullptr) {
            fz_free(ctx, block->data);
            fz_free(ctx, block);
        }
        closeOwned(fd, ownership);
        fz_rethrow(ctx);
    }
    // fz_new_stream drops the state (closing an owned descriptor) when it cannot be made.
    fz_stream* stm = fz_new_stream(ctx, block, nextBlock, dropBlock);
    stm->seek = seekBlock;
    showBlock(stm, *block, 0);
    return stm;
}

pdf_document* openPdfOnDescriptor(fz_context* ctx, int fd, DescriptorOwnership ownership) {
    fz_stream* stm = openFileStream(ctx, fd, ownership);
    pdf_document* doc = nullptr;
    fz_try(ctx) {
        doc = pdf_open_document_with_stream(ctx, stm);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);  // the document holds its own reference
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return doc;
}

}  // namespace viewer::pdf
