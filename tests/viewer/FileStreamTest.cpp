// The block-buffered file stream documents are read through: what MuPDF reads and where it
// stands after every kind of seek, across block boundaries, and how failures show.
#include "viewer/pdf/FileStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "tests/support/PdfBuilder.h"
#include "viewer/pdf/MuContext.h"
#include "viewer/pdf/PdfDocument.h"

namespace {

using testsupport::TempDir;
using viewer::pdf::DescriptorOwnership;
using viewer::pdf::guarded;
using viewer::pdf::guardedValue;
using viewer::pdf::muContext;
using viewer::pdf::openFileStream;
using viewer::pdf::PdfError;

constexpr std::size_t kBlock = 16;  // small, so that short files span many blocks

// Byte i of the test files: no period that divides a block size, so a misplaced block shows.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 13) % 251);
    }
    return bytes;
}

// A file of the given bytes and a descriptor on it, closed at the end.
class OpenFile {
  public:
    OpenFile(const std::string& bytes, int flags = O_RDONLY) {
        testsupport::writeFileBytes(path_, bytes);
        fd_ = ::open(path_.c_str(), flags | O_CLOEXEC);
    }
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    TempDir dir_;
    std::filesystem::path path_ = dir_.file("data.bin");
    int fd_ = -1;
};

// A stream on a borrowed descriptor, dropped at the end.
class Stream {
  public:
    explicit Stream(int fd, std::size_t block = kBlock) {
        guarded([&](fz_context* ctx) {
            stm_ = openFileStream(ctx, fd, DescriptorOwnership::Borrowed, block);
        });
    }
    ~Stream() { fz_drop_stream(muContext(), stm_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::string read(std::size_t n) {
        std::string out(n, '\0');
        const std::size_t got = guardedValue<std::size_t>([&](fz_context* ctx) {
            return fz_read(ctx, stm_, reinterpret_cast<unsigned char*>(out.data()), n);
        });
        out.resize(got);
        return out;
    }
    void seek(std::int64_t offset, int whence) {
        guarded([&](fz_context* ctx) { fz_seek(ctx, stm_, offset, whence); });
    }
    std::int64_t tell() {
        return guardedValue<std::int64_t>([&](fz_context* ctx) { return fz_tell(ctx, stm_); });
    }
    fz_stream* raw() { return stm_; }

  private:
    fz_stream* stm_ = nullptr;
};

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

TEST(FileStream, ReadsAcrossBlockBoundariesInAnyChunkSize) {
    const std::string bytes = patterned(10 * kBlock + 5);
    OpenFile file(bytes);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, kBlock, kBlock + 1, 3 * kBlock}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        Stream stm(file.fd());
        std::string got;
        for (std::string part; !(part = stm.read(chunk)).empty();) {
            got += part;
        }
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(stm.tell(), static_cast<std::int64_t>(bytes.size()));
        EXPECT_FALSE(stm.raw()->error);
    }
}

TEST(FileStream, SeeksLandWhereAskedFromAnyPosition) {
    const std::string bytes = patterned(6 * kBlock);
    const auto size = static_cast<std::int64_t>(bytes.size());
    OpenFile file(bytes);
    struct Case {
        const char* what;
        std::int64_t readFirst;  // bytes read from the start before the seek
        std::int64_t offset;
        int whence;
        std::int64_t target;
    };
    const std::int64_t block = kBlock;
    const Case cases[] = {
        {"forward inside the block", 2, 9, SEEK_SET, 9},
        {"backward inside the block", 9, 3, SEEK_SET, 3},
        {"to the end of the block held", 4, block, SEEK_SET, block},
        {"forward past the block", 4, 3 * block + 5, SEEK_SET, 3 * block + 5},
        {"backward before the block", 4 * block + 2, block - 1, SEEK_SET, block - 1},
        {"relative, forward", 5, 20, SEEK_CUR, 25},
        {"relative, backward", 2 * block + 3, -block, SEEK_CUR, block + 3},
        {"from the end", 3, -7, SEEK_END, size - 7},
        {"to the end", 3, 0, SEEK_END, size},
        {"past the end", 3, size + 100, SEEK_SET, size + 100},
        {"to the start, never read", 0, 0, SEEK_SET, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream stm(file.fd());
        ASSERT_EQ(stm.read(static_cast<std::size_t>(c.readFirst)).size(),
                  static_cast<std::size_t>(c.readFirst));
        stm.seek(c.offset, c.whence);
        EXPECT_EQ(stm.tell(), c.target);
        const std::string expected =
            c.target < size ? bytes.substr(static_cast<std::size_t>(c.target), 2 * kBlock) : "";
        EXPECT_EQ(stm.read(2 * kBlock), expected);
    }
}

TEST(FileStream, SeeksInsideTheBlockHeldReadNothingAgain) {
    // The file changes under the stream: a seek inside the block still shows the bytes read
    // before, one outside it reads the file as it is now.
    const std::string bytes = patterned(4 * kBlock);
    OpenFile file(bytes, O_RDWR);
    Stream stm(file.fd());
    ASSERT_EQ(stm.read(5), bytes.substr(0, 5));
    const std::string changed(bytes.size(), 'x');
    ASSERT_EQ(::pwrite(file.fd(), changed.data(), changed.size(), 0),
              static_cast<ssize_t>(changed.size()));

    stm.seek(1, SEEK_SET);
    EXPECT_EQ(stm.read(kBlock - 1), bytes.substr(1, kBlock - 1));
    stm.seek(2 * kBlock, SEEK_SET);
    EXPECT_EQ(stm.read(3), "xxx");
}

TEST(FileStream, TwoPlacesReadByTurnsAreReadOnce) {
    // Blocks at 0 and at 4 blocks in, then the file changes: going back and forth between them
    // shows what was read; a third place replaces the block shown longest ago.
    static_assert(viewer::pdf::kFileBlocksHeld == 2);
    const std::string bytes = patterned(8 * kBlock);
    OpenFile file(bytes, O_RDWR);
    Stream stm(file.fd());
    const auto at = [&](std::size_t offset, std::size_t n) { return bytes.substr(offset, n); };
    ASSERT_EQ(stm.read(3), at(0, 3));
    stm.seek(4 * kBlock + 2, SEEK_SET);
    ASSERT_EQ(stm.read(3), at(4 * kBlock + 2, 3));
    const std::string changed(bytes.size(), 'x');
    ASSERT_EQ(::pwrite(file.fd(), changed.data(), changed.size(), 0),
              static_cast<ssize_t>(changed.size()));

    for (int turn = 0; turn < 3; ++turn) {
        stm.seek(5, SEEK_SET);
        EXPECT_EQ(stm.read(4), at(5, 4));
        stm.seek(4 * kBlock + 2, SEEK_SET);
        EXPECT_EQ(stm.read(kBlock), at(4 * kBlock + 2, kBlock));  // the whole block
    }
    stm.seek(2 * kBlock, SEEK_SET);  // replaces the block at 0
    EXPECT_EQ(stm.read(2), "xx");
    stm.seek(4 * kBlock + 3, SEEK_SET);
    EXPECT_EQ(stm.read(2), at(4 * kBlock + 3, 2));
    stm.seek(0, SEEK_SET);
    EXPECT_EQ(stm.read(2), "xx");
}

TEST(FileStream, FilesShorterThanOneBlockAndEmptyFiles) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100}}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::string bytes = patterned(size);
        OpenFile file(bytes);
        Stream stm(file.fd(), viewer::pdf::kFileBlockBytes);
        EXPECT_EQ(stm.read(size + 10), bytes);
        EXPECT_EQ(stm.read(1), "");
        stm.seek(0, SEEK_END);
        EXPECT_EQ(stm.tell(), static_cast<std::int64_t>(size));
        stm.seek(0, SEEK_SET);
        EXPECT_EQ(stm.read(size), bytes);
    }
}

TEST(FileStream, StreamsOnOneDescriptorKeepTheirOwnPositions) {
    const std::string bytes = patterned(8 * kBlock);
    OpenFile file(bytes);
    Stream first(file.fd());
    Stream second(file.fd());
    first.seek(5 * kBlock + 1, SEEK_SET);
    EXPECT_EQ(second.read(kBlock + 2), bytes.substr(0, kBlock + 2));
    EXPECT_EQ(first.read(kBlock + 2), bytes.substr(5 * kBlock + 1, kBlock + 2));
    EXPECT_EQ(second.read(3), bytes.substr(kBlock + 2, 3));
}

TEST(FileStream, FailuresThrowWithTheReason) {
    OpenFile file(patterned(100), O_WRONLY);  // open, but every read fails
    Stream stm(file.fd());
    try {
        guarded([&](fz_context* ctx) { stm.raw()->next(ctx, stm.raw(), 1); });
        FAIL() << "a failed read returned";
    } catch (const PdfError& e) {
        EXPECT_EQ(std::string(e.what()), "read error: Bad file descriptor");
    }
    // What MuPDF's readers make of it: the end of the data, marked as an error.
    EXPECT_EQ(stm.read(10), "");
    EXPECT_TRUE(stm.raw()->error);

    EXPECT_THROW(stm.seek(-1, SEEK_SET), PdfError);
    EXPECT_THROW(stm.seek(-101, SEEK_END), PdfError);
}

TEST(FileStream, ClosesTheDescriptorOnlyWhenItOwnsIt) {
    OpenFile file(patterned(10));
    for (auto ownership : {DescriptorOwnership::Borrowed, DescriptorOwnership::Owned}) {
        const bool owned = ownership == DescriptorOwnership::Owned;
        SCOPED_TRACE(owned ? "owned" : "borrowed");
        const int fd = ::dup(file.fd());
        ASSERT_GE(fd, 0);
        guarded([&](fz_context* ctx) {
            fz_drop_stream(ctx, openFileStream(ctx, fd, ownership, kBlock));
        });
        EXPECT_EQ(isOpen(fd), !owned);
        if (!owned) {
            ::close(fd);
        }
    }
}

TEST(FileStream, DocumentThatCannotBeReadIsRefusedAndItsDescriptorClosed) {
    OpenFile file("%PDF-1.7\n", O_WRONLY);
    const int fd = ::dup(file.fd());
    ASSERT_GE(fd, 0);
    EXPECT_THROW(guarded([&](fz_context* ctx) {
                     pdf_drop_document(ctx, viewer::pdf::openPdfOnDescriptor(
                                                ctx, fd, DescriptorOwnership::Owned));
                 }),
                 PdfError);
    EXPECT_FALSE(isOpen(fd));
}

}  // namespace

namespace {

// Offsets at the far end of what a seek can name: a seek past int64_t is refused, one that can
// be named but lies past the file reads as the end of the file, not as a failed read.
TEST(FileStream, OffsetsNearTheLargestAreTheEndOfTheFileOrRefused) {
    const std::string bytes = patterned(3 * kBlock);
    OpenFile file(bytes);
    constexpr std::int64_t kLargest = INT64_MAX;
    for (std::int64_t offset : {kLargest, kLargest - 1, kLargest - std::int64_t{kBlock} + 1}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        Stream stm(file.fd());
        stm.seek(offset, SEEK_SET);
        EXPECT_EQ(stm.tell(), offset);
        EXPECT_EQ(stm.read(4), "");
        EXPECT_FALSE(stm.raw()->error);
        stm.seek(5, SEEK_SET);  // and back
        EXPECT_EQ(stm.read(4), bytes.substr(5, 4));
    }
    Stream stm(file.fd());
    EXPECT_THROW(stm.seek(kLargest, SEEK_END), PdfError);
    EXPECT_THROW(stm.seek(kLargest - 1, SEEK_END), PdfError);
    stm.seek(kLargest - static_cast<std::int64_t>(bytes.size()), SEEK_END);
    EXPECT_EQ(stm.tell(), kLargest);
}

// Every way opening a document can end leaves no descriptor open once the document is gone:
// refused files, files read after repair, the password missing, wrong or right.
TEST(FileStream, OpeningADocumentLeavesNoDescriptorBehind) {
    TempDir dir;
    const auto whole = dir.file("whole.pdf");
    {
        testsupport::PdfBuilder pdf;
        pdf.addPage("q 1 0 0 1 0 0 cm Q");
        pdf.save(whole);
    }
    const std::string bytes = testsupport::readFileBytes(whole);
    const auto locked = dir.file("locked.pdf");
    guarded([&](fz_context* ctx) {
        pdf_document* doc = pdf_open_document(ctx, whole.c_str());
        fz_try(ctx) {
            pdf_write_options options = pdf_default_write_options;
            options.do_encrypt = PDF_ENCRYPT_AES_256;
            std::strncpy(options.upwd_utf8, "user", sizeof options.upwd_utf8 - 1);
            std::strncpy(options.opwd_utf8, "owner", sizeof options.opwd_utf8 - 1);
            pdf_save_document(ctx, doc, locked.c_str(), &options);
        }
        fz_always(ctx) {
            pdf_drop_document(ctx, doc);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
    std::string noStartXref = bytes;
    noStartXref.replace(noStartXref.rfind("startxref"), 9, "startxxxx");
    struct Case {
        const char* what;
        std::string bytes;  // empty: the encrypted copy
        std::string password;
        bool opens;
    };
    const Case cases[] = {
        {"not a PDF", "this is not a PDF file at all\n", "", false},
        {"cut short", bytes.substr(0, bytes.size() / 3), "", false},
        {"repaired", noStartXref, "", true},
        {"no password", "", "", false},
        {"wrong password", "", "guess", false},
        {"right password", "", "user", true},
    };
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = c.bytes.empty() ? locked : dir.file("case.pdf");
        if (!c.bytes.empty()) {
            testsupport::writeFileBytes(path, c.bytes);
        }
        const auto before = openDescriptors();
        bool opened = false;
        try {
            opened = viewer::pdf::PdfDocument::open(path.string(), c.password) != nullptr;
        } catch (const PdfError&) {
        }
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(openDescriptors(), before);
    }
}

}  // namespace
