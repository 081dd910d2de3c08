// The ways a temporary file can be made, for tests that must hold for each: unnamed and named
// by its descriptor where the kernel allows, unnamed and named through /proc, and named from
// the start as on a file system without unnamed files.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/mfc/UnnamedFiles.h"

namespace writertest {

struct FileWay {
    const char* name;
    UnnamedFileWay way;
    bool unnamed;  // whether a file being written has no name in its folder
};

inline const FileWay kFileWays[] = {
    {"Unnamed", UnnamedFileWay::automatic, true},
    {"UnnamedThroughProc", UnnamedFileWay::throughProc, true},
    {"Named", UnnamedFileWay::none, false},
};

inline void PrintTo(const FileWay& way, std::ostream* out) {
    *out << way.name;
}

inline std::string fileWayName(const ::testing::TestParamInfo<FileWay>& info) {
    return info.param.name;
}

class EachFileWay : public ::testing::TestWithParam<FileWay> {
  protected:
    void SetUp() override { SetUnnamedFileWayForTesting(GetParam().way); }
    void TearDown() override { SetUnnamedFileWayForTesting(UnnamedFileWay::automatic); }
};

}  // namespace writertest
