// The host's record of skipped and damaged pages and images: one per page or image, kept only
// while a command runs.
#include <gtest/gtest.h>

#include "viewer/host/ProblemLog.h"

namespace {

using viewer::ProblemLog;
using viewer::ProblemRecord;
using Kind = ProblemRecord::Kind;
using Subject = ProblemRecord::Subject;

ProblemRecord image(int page, int number, Kind kind, const char* reason) {
    return ProblemRecord{Subject::Image, page, number, kind, reason};
}

TEST(ProblemLog, OnePerImageAndASkipAfterDamageIsToldAgain) {
    ProblemLog log;
    std::vector<std::string> told;
    log.setSink([&](const ProblemRecord& p) { told.push_back(p.reason); });
    log.record(image(1, 1, Kind::Skipped, "outside a command"));

    log.beginCommand();
    log.record(image(1, 1, Kind::Damaged, "short"));
    log.record(image(1, 1, Kind::Damaged, "short, read again"));  // the writer after the thumbnail
    log.record(image(1, 2, Kind::Skipped, "undecodable"));
    log.record(image(1, 2, Kind::Damaged, "after the skip"));
    log.record(image(1, 1, Kind::Skipped, "not written after all"));
    log.record(ProblemRecord{Subject::Page, 1, 0, Kind::Skipped, "the page"});  // not image 0
    log.record(image(0, 0, Kind::Skipped, "unknown place"));
    log.record(image(0, 0, Kind::Skipped, "another unknown place"));
    log.endCommand();

    EXPECT_EQ(told,
              (std::vector<std::string>{"short", "undecodable", "not written after all", "the page",
                                        "unknown place", "another unknown place"}));
    EXPECT_EQ(log.count(Subject::Image, Kind::Skipped), 4);
    EXPECT_EQ(log.count(Subject::Image, Kind::Damaged), 0);
    EXPECT_EQ(log.count(Subject::Page, Kind::Skipped), 1);

    // A note yields to damage found later, and is dropped after it.
    log.beginCommand();
    told.clear();
    log.record(image(2, 1, Kind::Noted, "profile unusable"));
    log.record(image(2, 1, Kind::Noted, "profile unusable, read again"));
    log.record(image(2, 1, Kind::Damaged, "short"));
    log.record(image(2, 2, Kind::Damaged, "cut"));
    log.record(image(2, 2, Kind::Noted, "profile unusable"));
    log.endCommand();
    EXPECT_EQ(told, (std::vector<std::string>{"profile unusable", "short", "cut"}));
    EXPECT_EQ(log.count(Subject::Image, Kind::Damaged), 2);
    EXPECT_EQ(log.count(Subject::Image, Kind::Noted), 0);

    log.beginCommand();  // the next command starts afresh
    EXPECT_TRUE(log.problems().empty());
    log.endCommand();
}

}  // namespace
