#include "viewer/pdf/DecodeLimits.h"

#include <atomic>

#include "viewer/pdf/MemoryBudget.h"

namespace viewer::pdf {

namespace {

// Read by every page walk and image; atomics so that decoding threads may read them too.
std::atomic<std::uint64_t> contentLimit{DecodeLimits{}.contentBytes};
std::atomic<std::uint64_t> pixelLimit{DecodeLimits{}.imagePixels};

// Limits are given in MB; a test's odd limit is shown exactly.
std::string megabytes(std::uint64_t bytes) {
    constexpr std::uint64_t kMB = std::uint64_t{1} << 20;
    return bytes % kMB == 0 ? std::to_string(bytes / kMB) + " MB"
                            : std::to_string(bytes) + " bytes";
}

}  // namespace

void setDecodeLimits(const DecodeLimits& limits) {
    contentLimit = limits.contentBytes;
    pixelLimit = limits.imagePixels;
    setMemoryBudget(limits.memoryBytes);
}

DecodeLimits decodeLimits() {
    return DecodeLimits{contentLimit.load(), memoryBudget(), pixelLimit.load()};
}

// The options named here are the command line's (viewer/cli/Options.cpp).
std::string contentLimitMessage() {
    return "the page's content decodes to more than " + megabytes(contentLimit) +
           ", the limit for one page (--max-content-mb raises it)";
}

std::string memoryLimitMessage() {
    return "decoding needs more than " + megabytes(memoryBudget()) +
           " of memory, the limit (--max-memory-mb raises it)";
}

std::string pixelLimitMessage(int width, int height) {
    return "the image is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the limit of " + std::to_string(pixelLimit) +
           " pixels (--max-image-pixels raises it)";
}

}  // namespace viewer::pdf
