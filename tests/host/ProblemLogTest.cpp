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

// A front end that writes files hears of damage and notes only once the image's file is in
// place: an image skipped after its mask was found damaged is told once, as skipped; damage
// of an image whose file never came (a failed save, the command's end) is not told at all.
TEST(ProblemLog, HeldDamageIsToldOnceItsFileIsInPlace) {
    ProblemLog log;
    log.holdUntilPlaced(true);
    std::vector<std::string> told;
    log.setSink([&](const ProblemRecord& p) { told.push_back(p.reason); });

    log.beginCommand();
    log.record(image(1, 1, Kind::Damaged, "mask refused"));
    log.record(image(1, 1, Kind::Skipped, "image refused"));  // nothing held is told
    log.record(image(1, 2, Kind::Noted, "profile unusable"));
    log.record(image(1, 2, Kind::Damaged, "short"));
    log.record(image(1, 2, Kind::Damaged, "short, read again"));
    EXPECT_EQ(told, (std::vector<std::string>{"image refused"}));
    log.filePlaced();  // image 2's file: its gravest problem, once
    log.filePlaced();  // a file with nothing held tells nothing
    log.record(image(0, 0, Kind::Damaged, "somewhere"));
    log.record(image(0, 0, Kind::Skipped, "somewhere, skipped"));
    log.record(ProblemRecord{Subject::Page, 2, 0, Kind::Skipped, "the page"});
    log.record(image(3, 1, Kind::Damaged, "never placed"));
    log.endCommand();
    EXPECT_EQ(told, (std::vector<std::string>{"image refused", "short", "somewhere, skipped",
                                              "the page"}));
    EXPECT_EQ(log.count(Subject::Image, Kind::Skipped), 2);
    EXPECT_EQ(log.count(Subject::Image, Kind::Damaged), 1);
    EXPECT_EQ(log.count(Subject::Image, Kind::Noted), 0);

    // What was held when a command ended is not told by the next one's first file.
    log.beginCommand();
    log.filePlaced();
    log.endCommand();
    EXPECT_TRUE(log.problems().empty());
}

}  // namespace
