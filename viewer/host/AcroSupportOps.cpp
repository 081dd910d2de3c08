// AcroSupport: memory, files and paths, and reading streams.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"

namespace viewer::hostops {

namespace {

// A single record made on first use and kept until the process ends, so every file reports the
// same file system handle and nobody has to release it.
ASFileSysRec& defaultFileSys() {
    static ASFileSysRec fs{"DIPath"};
    return fs;
}

// Passes a handle through unchanged, or raises with the operation's name in the message, so that a
// null from a plug-in becomes a host error instead of a crash.
template <typename T>
T* required(T* handle, const char* op) {
    if (handle == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": null handle");
    }
    return handle;
}

}  // namespace

// malloc(0) may return null. Asking for one byte instead leaves null with one meaning, out of
// memory.
void* ASmalloc(ASSize_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

void ASfree(void* block) {
    std::free(block);
}

ASFileSys ASFileGetFileSys(ASFile file) {
    required(file, "ASFileGetFileSys");
    return &defaultFileSys();
}

// The caller owns the new path record, a copy of the file's path, and gives it back through
// ASFileSysReleasePath.
ASPathName ASFileAcquirePathName(ASFile file) {
    required(file, "ASFileAcquirePathName");
    return new ASPathNameRec{file->path};
}

void ASFileSysReleasePath(ASFileSys, ASPathName path) {
    delete path;
}

char* ASFileSysDIPathFromPath(ASFileSys, ASPathName path, ASPathName relativeToThisPath) {
    required(path, "ASFileSysDIPathFromPath");
    std::filesystem::path p = std::filesystem::absolute(path->path).lexically_normal();
    if (relativeToThisPath != nullptr) {
        std::filesystem::path base =
            std::filesystem::absolute(relativeToThisPath->path).parent_path();
        p = p.lexically_relative(base);
    }
    std::string text = p.generic_string();
    // The text comes from ASmalloc because it is handed to the caller, who frees it with ASfree.
    // The extra byte holds the closing null.
    char* out = static_cast<char*>(ASmalloc(text.size() + 1));
    if (out == nullptr) {
        throw ASException(kASErrOutOfMemory, "ASFileSysDIPathFromPath: out of memory");
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

ASSize_t ASStmRead(char* buffer, ASSize_t itemSize, ASSize_t itemCount, ASStm stream) {
    required(stream, "ASStmRead");
    // Nothing to read; this also keeps the division by itemSize below from dividing by zero.
    if (itemSize == 0 || itemCount == 0) {
        return 0;
    }
    // Dividing tests the product without computing it, since the multiplication itself would wrap
    // around.
    if (itemCount > SIZE_MAX / itemSize) {
        throw ASException(kASErrBadParameter, "ASStmRead: size overflows");
    }
    ASSize_t wanted = itemSize * itemCount;
    ASSize_t got = 0;
    // Decoding happens inside this read. bad_alloc is caught first because it is itself a
    // std::exception and would otherwise be reported as undecodable data. Both handlers record the
    // problem before raising into the plug-in.
    try {
        got = stream->samples->read(reinterpret_cast<std::uint8_t*>(buffer), wanted);
    } catch (const std::bad_alloc&) {
        const char* reason = "its data need more memory than there is";
        HostApp::instance().imageProblem(stream->image, ProblemRecord::Kind::Skipped, reason);
        throw ASException(kASErrOutOfMemory, reason);
    } catch (const std::exception& e) {
        // The plug-in skips the image: say why.
        const std::string reason =
            std::string("the image data cannot be decoded (") + e.what() + ")";
        HostApp::instance().imageProblem(stream->image, ProblemRecord::Kind::Skipped, reason);
        throw ASException(kASErrBadPDF, reason);
    }
    // Counts whole items only: 38 bytes read with an itemSize of 4 give 9.
    return got / itemSize;
}

void ASStmClose(ASStm stream) {
    if (stream == nullptr) {
        return;
    }
    // Closing may happen while the plug-in unwinds: nothing here may raise.
    try {
        // Damage is asked for before the delete, as the samples go with the stream. Data that were
        // read but damaged are recorded as Damaged, not Skipped.
        if (std::string damage = stream->samples->damage(); !damage.empty()) {
            HostApp::instance().imageProblem(stream->image, ProblemRecord::Kind::Damaged, damage);
        }
    } catch (...) {
        // The warning is lost, the stream is still closed.
    }
    delete stream;
}

}  // namespace viewer::hostops
