/*
 * Puts each fuzz input into a uniquely named folder that lives as long as its ScratchDir, and
 * turns a broken check into an abort.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fuzz {

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    // abort runs no destructors, so the scratch folder stays behind.
    std::abort();
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlenta-fuzz-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string writeInput(const ScratchDir& dir, const char* name, const std::uint8_t* data,
                       std::size_t size) {
    const std::filesystem::path path = dir.path() / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the test, so that a failed flush is noticed too.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write the input to " + path.string());
    }
    return path.string();
}

}  // namespace fuzz
