// An encrypted copy of a PDF, written by MuPDF, for the password options.
#pragma once

#include <filesystem>
#include <string>

namespace extracttest {

// Copies from to to, encrypted with AES-256 under the user password (the owner password is
// another one).
void writeEncrypted(const std::filesystem::path& from, const std::filesystem::path& to,
                    const std::string& userPassword);

}  // namespace extracttest
