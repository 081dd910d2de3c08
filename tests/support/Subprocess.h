// Runs a program to its end and hands back what it printed and its exit status.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// argv[0] is the program's path. Extra environment assignments ("NAME=value") are added to the
// current environment.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {});

}  // namespace testsupport
