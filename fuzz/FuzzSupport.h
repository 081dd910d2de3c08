// What the harnesses share: the input as a file in a scratch folder of its own, the budgets
// that keep the work on one input small, and the check that ends the run when a promise of the
// code under test is broken (the fuzzer takes the abort as a finding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

// Decoded sample bytes one image may have to be read at all; larger images are skipped, so
// that one input costs milliseconds, not minutes.
constexpr std::uint64_t kMaxImageBytes = 8u << 20;
// Decoded sample bytes read for one input in all.
constexpr std::uint64_t kMaxInputBytes = 32u << 20;
// Pages looked at per input.
constexpr int kMaxPages = 16;

// Prints what broke and aborts.
[[noreturn]] void fail(const std::string& what);

inline void check(bool ok, const char* what) {
    if (!ok) {
        fail(what);
    }
}

// A fresh folder under the temporary folder, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Writes the input to a file named name in dir and returns its path.
std::string writeInput(const ScratchDir& dir, const char* name, const std::uint8_t* data,
                       std::size_t size);

// Counts bytes against a budget; false once a request would exceed it.
class Budget {
  public:
    explicit Budget(std::uint64_t limit) : left_(limit) {}
    bool take(std::uint64_t bytes) {
        if (bytes > left_) {
            return false;
        }
        left_ -= bytes;
        return true;
    }

  private:
    std::uint64_t left_;
};

}  // namespace fuzz
