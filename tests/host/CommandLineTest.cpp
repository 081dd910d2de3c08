// The orlenta executable as a user runs it: it loads the plug-in from plug_ins beside itself.
#include <gtest/gtest.h>

#include "tests/support/Subprocess.h"

namespace {

using testsupport::runProcess;

TEST(CommandLine, LoadsThePluginBesideTheExecutable) {
    // Both output streams are captured apart. Each text check prints its whole stream on failure,
    // so a wrong message can be read in the test log.
    auto r = runProcess({ORLENTA_EXE, "plugins"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Loaded plug-in KLOV:Orlenta from "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Orlenta.API"), std::string::npos);
    // A clean load writes nothing here, so even a harmless extra warning fails the test.
    EXPECT_EQ(r.err, "");
}

TEST(CommandLine, OldHostShowsTheRefusalOnStandardError) {
    auto r = runProcess({ORLENTA_EXE, "--host-version", "3.0", "plugins"});
    // A refused plug-in is not a failed command: the exit code stays 0, the plug-in's state goes
    // to standard output and its alert text to standard error.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("refused to initialise"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Orlenta plug-in works only under Adobe Acrobat version 4.0 and higher"),
              std::string::npos)
        << r.err;
}

TEST(CommandLine, UsageErrorsExitWith2) {
    for (auto args :
         std::vector<std::vector<std::string>>{{ORLENTA_EXE},
                                               {ORLENTA_EXE, "bogus"},
                                               {ORLENTA_EXE, "--no-such-option", "plugins"},
                                               {ORLENTA_EXE, "--host-version"},
                                               {ORLENTA_EXE, "info"}}) {
        auto r = runProcess(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        // The leading newline demands an earlier line, the error itself, before the hint. The
        // searched text stops after "orlenta " so that hints for different subcommands match.
        EXPECT_NE(r.err.find("\nTry 'orlenta "), std::string::npos) << args.back() << r.err;
    }
}

TEST(CommandLine, MissingDocumentExitsWith3) {
    auto r = runProcess({ORLENTA_EXE, "info", "/nonexistent/file.pdf"});
    // The arguments are well formed here, so the code differs from the 2 of usage errors.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("cannot open /nonexistent/file.pdf"), std::string::npos) << r.err;
}

TEST(CommandLine, HostTestingOptionsHaveTheirOwnHelp) {
    auto main = runProcess({ORLENTA_EXE, "--help"});
    auto host = runProcess({ORLENTA_EXE, "help", "host"});
    EXPECT_EQ(main.exitCode, 0);
    EXPECT_EQ(host.exitCode, 0);
    for (const char* flag : {"--host-version", "--no-edit", "--plugins", "--handshake-version"}) {
        EXPECT_EQ(main.out.find(flag), std::string::npos) << flag;
        EXPECT_NE(host.out.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
