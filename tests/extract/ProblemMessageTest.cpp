// What a person at the desktop reads when a command ends with problems.
#include <gtest/gtest.h>

#include "viewer/cli/ProblemReport.h"

namespace {

using viewer::ProblemLog;
using viewer::ProblemRecord;
using Kind = ProblemRecord::Kind;
using Subject = ProblemRecord::Subject;

// The summary counts the records by subject and kind; the lines below it follow the order of
// recording. The second number of a record is the image on the page, and a page record has 0
// there, which is not printed.
TEST(ProblemMessage, SummaryThenOneLineEachAndHowManyMore) {
    ProblemLog log;
    log.beginCommand();
    log.record({Subject::Image, 1, 2, Kind::Skipped, "the image data cannot be decoded"});
    log.record({Subject::Image, 3, 1, Kind::Damaged, "its data end early; the rest is zeros"});
    log.record({Subject::Page, 4, 0, Kind::Skipped, "its content cannot be read"});
    log.endCommand();
    EXPECT_EQ(viewer::cli::problemMessage(log),
              "Not everything was written: 1 image skipped, 1 image written but damaged, 1 page "
              "skipped.\n\n"
              "page 1, image 2 skipped: the image data cannot be decoded\n"
              "page 3, image 1 written but damaged: its data end early; the rest is zeros\n"
              "page 4 skipped: its content cannot be read");
    // The limit of 1 shortens only the list: the summary still counts all three records, and 3 - 1
    // gives the "2 more".
    EXPECT_EQ(viewer::cli::problemMessage(log, 1),
              "Not everything was written: 1 image skipped, 1 image written but damaged, 1 page "
              "skipped.\n\n"
              "page 1, image 2 skipped: the image data cannot be decoded\n"
              "... and 2 more");
}

// With only Noted records the heading changes and nothing is counted. The line also reads
// "written, but" before the text, where skipped and damaged records have a colon.
TEST(ProblemMessage, NotesAloneSayEverythingWasWritten) {
    ProblemLog log;
    log.beginCommand();
    log.record({Subject::Image, 2, 1, Kind::Noted,
                "its ICC profile holds only 19 bytes; the file carries no profile"});
    log.endCommand();
    EXPECT_EQ(viewer::cli::problemMessage(log),
              "Everything was written, with these notes:\n\n"
              "page 2, image 1 written, but its ICC profile holds only 19 bytes; the file carries "
              "no profile");
}

}  // namespace
