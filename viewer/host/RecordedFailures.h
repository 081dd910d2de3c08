// The plug-in skips a page, an image or a form when a host call on it raises, and the host tells
// the user why. Such calls run through recordingFailures: a failure leaving them is recorded
// first, then leaves as the host's exception, with a code for what went wrong.
#pragma once

#include <new>
#include <string>

#include "sdk/HostException.h"
#include "viewer/pdf/DecodeLimits.h"

namespace viewer::hostops {

// Runs f. A failure is given to record(reason) and then thrown as an ASException: the host's own
// as it is, a decoding limit as too large, other PDF-layer failures as a bad PDF, lack of memory
// as out of memory with memoryReason as its reason.
template <typename F, typename Record>
auto recordingFailures(F&& f, Record&& record, const char* memoryReason) {
    try {
        return f();
    } catch (const ASException& e) {
        record(std::string(e.what()));
        throw;
    } catch (const pdf::PdfLimitError& e) {
        record(std::string(e.what()));
        throw ASException(kASErrTooLarge, e.what());
    } catch (const pdf::PdfError& e) {
        record(std::string(e.what()));
        throw ASException(kASErrBadPDF, e.what());
    } catch (const std::bad_alloc&) {
        record(std::string(memoryReason));
        throw ASException(kASErrOutOfMemory, memoryReason);
    }
}

}  // namespace viewer::hostops
