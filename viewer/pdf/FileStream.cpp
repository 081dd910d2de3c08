#include "viewer/pdf/FileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace viewer::pdf {

namespace {

// Everything here runs inside MuPDF's error handling: C data only, errors by fz_throw.
struct Block {
    unsigned char* data;
    std::int64_t start;       // file offset of data[0]
    std::size_t length;       // bytes of data that hold the file from start on; 0: none
    std::uint64_t lastShown;  // for choosing the block a read replaces
};

struct FileBlocks {
    int fd;
    bool owned;
    std::size_t capacity;  // of each block
    Block blocks[kFileBlocksHeld];
    std::uint64_t shows;
};

void closeOwned(int fd, DescriptorOwnership ownership) {
    if (ownership == DescriptorOwnership::Owned) {
        ::close(fd);  // not retried on EINTR: on Linux the descriptor is gone either way
    }
}

Block* blockHolding(FileBlocks& file, std::int64_t offset) {
    for (Block& block : file.blocks) {
        if (block.length > 0 && offset >= block.start &&
            offset < block.start + static_cast<std::int64_t>(block.length)) {
            return &block;
        }
    }
    return nullptr;
}

// The stream shows the block from offset on; pos is the file offset of wp.
void show(fz_stream* stm, FileBlocks& file, Block& block, std::int64_t offset) {
    block.lastShown = ++file.shows;
    stm->rp = block.data + (offset - block.start);
    stm->wp = block.data + block.length;
    stm->pos = block.start + static_cast<std::int64_t>(block.length);
}

// Nothing shown; the next read starts at offset.
void showNothing(fz_stream* stm, std::int64_t offset) {
    stm->rp = stm->wp;
    stm->pos = offset;
}

int nextBlock(fz_context* ctx, fz_stream* stm, std::size_t) {
    auto& file = *static_cast<FileBlocks*>(stm->state);
    const std::int64_t at = stm->pos;  // just past what was shown, or where a seek went
    Block* block = blockHolding(file, at);
    if (block == nullptr) {
        block = &file.blocks[0];
        for (Block& other : file.blocks) {
            if (other.lastShown < block->lastShown) {
                block = &other;
            }
        }
        block->length = 0;  // a failed read leaves it holding nothing
        // pread refuses a range that ends past the largest offset; no file holds bytes there,
        // so a seek that far reads the end of the file.
        const auto room = static_cast<std::uint64_t>(INT64_MAX - at);
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(file.capacity, room));
        ssize_t n;
        do {
            n = ::pread(file.fd, block->data, wanted, at);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            fz_throw(ctx, FZ_ERROR_GENERIC, "read error: %s", std::strerror(errno));
        }
        if (n == 0) {
            showNothing(stm, at);
            return EOF;  // at or past the end of the file
        }
        block->start = at;
        block->length = static_cast<std::size_t>(n);
    }
    show(stm, file, *block, at);
    return *stm->rp++;
}

// fz_seek has turned a seek from the current position into one from the start.
void seekBlock(fz_context* ctx, fz_stream* stm, std::int64_t offset, int whence) {
    auto& file = *static_cast<FileBlocks*>(stm->state);
    std::int64_t target = offset;
    if (whence == SEEK_END) {
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) {
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(errno));
        }
        if (__builtin_add_overflow(static_cast<std::int64_t>(st.st_size), offset, &target)) {
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(EOVERFLOW));
        }
    } else if (whence != SEEK_SET) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(EINVAL));
    }
    if (target < 0) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(EINVAL));
    }
    if (Block* block = blockHolding(file, target)) {
        show(stm, file, *block, target);
    } else {
        showNothing(stm, target);
    }
}

void dropBlocks(fz_context* ctx, void* state) {
    auto* file = static_cast<FileBlocks*>(state);
    closeOwned(file->fd, file->owned ? DescriptorOwnership::Owned : DescriptorOwnership::Borrowed);
    for (Block& block : file->blocks) {
        fz_free(ctx, block.data);
    }
    fz_free(ctx, file);
}

}  // namespace

fz_stream* openFileStream(fz_context* ctx, int fd, DescriptorOwnership ownership,
                          std::size_t blockBytes) {
    FileBlocks* file = nullptr;
    fz_var(file);
    fz_try(ctx) {
        file = fz_malloc_struct(ctx, FileBlocks);  // zeroed: every block holds nothing
        file->fd = fd;
        file->owned = ownership == DescriptorOwnership::Owned;
        file->capacity = blockBytes > 0 ? blockBytes : 1;
        for (Block& block : file->blocks) {
            block.data = static_cast<unsigned char*>(fz_malloc(ctx, file->capacity));
        }
    }
    fz_catch(ctx) {
        if (file != nullptr) {
            for (Block& block : file->blocks) {
                fz_free(ctx, block.data);
            }
            fz_free(ctx, file);
        }
        closeOwned(fd, ownership);
        fz_rethrow(ctx);
    }
    // fz_new_stream drops the state (closing an owned descriptor) when it cannot be made.
    fz_stream* stm = fz_new_stream(ctx, file, nextBlock, dropBlocks);
    stm->seek = seekBlock;
    stm->rp = stm->wp = file->blocks[0].data;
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
