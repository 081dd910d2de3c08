// Whole numbers on the command line: digits only, no sign, no spaces, at most nine of them so
// that no value overflows an int.
#pragma once

#include <string>

namespace viewer::cli {

bool parseWholeNumber(const std::string& text, int& out);

// A page number: a whole number from 1.
bool parsePageNumber(const std::string& text, int& out);

}  // namespace viewer::cli
