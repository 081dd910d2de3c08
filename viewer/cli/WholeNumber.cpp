/*
 * Checks the text before converting it, so std::stoi gets only one to nine digits and cannot
 * throw.
 */
#include "viewer/cli/WholeNumber.h"

namespace viewer::cli {

bool parseWholeNumber(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = std::stoi(text);
    return true;
}

bool parsePageNumber(const std::string& text, int& out) {
    // "0" fails here, but has already been stored in out.
    return parseWholeNumber(text, out) && out >= 1;
}

}  // namespace viewer::cli
