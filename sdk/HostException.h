// A failing host operation raises this. Plug-ins install no handler for it: it leaves the
// plug-in's procedure and is caught by the host where it called into the plug-in.
#pragma once

#include <stdexcept>
#include <string>

#include "sdk/CoreTypes.h"

enum ASErrorCode : ASInt32 {
    kASErrGeneral = 1,
    kASErrBadParameter = 2,
    kASErrNoSuchEntry = 3,  // a table slot the host does not fill
    kASErrBadPDF = 4,
    kASErrIO = 5,
    kASErrOutOfMemory = 6,
    kASErrTooLarge = 7,
};

class ASException : public std::runtime_error {
  public:
    ASException(ASErrorCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    ASErrorCode code() const { return code_; }

  private:
    ASErrorCode code_;
};
