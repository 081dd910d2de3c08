// `orlenta info FILE.pdf`: what the host sees in a document, page by page.
#pragma once

#include <string>

namespace viewer::cli {

int runInfo(const std::string& path);

extern const char kInfoUsage[];
extern const char kPluginsUsage[];

}  // namespace viewer::cli
