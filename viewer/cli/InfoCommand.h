// `orlenta info FILE.pdf`: what the host sees in a document, page by page.
#pragma once

#include <string>

namespace viewer::cli {

int runInfo(const std::string& path);

}  // namespace viewer::cli
