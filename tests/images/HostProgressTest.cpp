/*
 * Checks that reading image rows advances the host's progress monitor by one per row, but only
 * while a HostProgress operation is active. PageImage is never handed the progress object: readRow
 * reaches it through the shared hostProgress(). Each test therefore pairs begin() with end(), or
 * the active state would carry over into later tests.
 */
#include "plugin/images/HostProgress.h"

#include <gtest/gtest.h>

#include "plugin/images/PageImage.h"
#include "tests/support/FakeHost.h"

namespace {

PageImage grayImage(FakeHost& host, int rows) {
    // One 8-bit gray sample per row, so a one-byte buffer holds a whole row.
    PDEImage element =
        host.addImage({.attrs = fakeImageAttrs(1, rows, 8),
                       .colorSpace = host.addColorSpace({"DeviceGray", 1}),
                       .data = std::vector<std::uint8_t>(static_cast<std::size_t>(rows), 1)});
    PageImage image;
    image.readAttributes(element);
    return image;
}

void readRows(PageImage& image, int rows) {
    image.openDataStream();
    std::uint8_t row[1];
    for (int i = 0; i < rows; ++i) {
        image.readRow(row, 1);
    }
    image.closeDataStream();
}

TEST(HostProgress, RowsAdvanceTheMonitorOnlyBetweenBeginAndEnd) {
    FakeHost host;
    PageImage image = grayImage(host, 5);
    HostProgress& progress = hostProgress();

    progress.start(40);  // inactive: ignored
    readRows(image, 2);
    EXPECT_EQ(host.progress.setValueCalls, 0);
    EXPECT_EQ(host.progress.duration, 0);
    EXPECT_FALSE(host.called("AVAppGetDocProgressMonitor"));

    progress.begin();
    EXPECT_TRUE(progress.active());
    EXPECT_EQ(host.progress.begins, 1);
    // A leftover value, to show that start() resets the position to 0 as well as setting the
    // duration.
    host.progress.value = 17;
    progress.start(5);
    EXPECT_EQ(host.progress.duration, 5);
    EXPECT_EQ(progress.value(), 0);
    readRows(image, 3);
    EXPECT_EQ(progress.value(), 3);
    progress.end();
    EXPECT_FALSE(progress.active());
    EXPECT_EQ(host.progress.ends, 1);

    const int calls = host.progress.setValueCalls;
    // After end() neither rows nor start(9) reach the monitor: value 3 and duration 5 stay as they
    // were.
    readRows(image, 2);
    progress.start(9);
    EXPECT_EQ(host.progress.setValueCalls, calls);
    EXPECT_EQ(host.progress.value, 3);
    EXPECT_EQ(host.progress.duration, 5);
}

TEST(HostProgress, SetValueSetsTheCurrentValue) {
    FakeHost host;
    HostProgress& progress = hostProgress();
    progress.begin();
    progress.setValue(12);
    EXPECT_EQ(progress.value(), 12);
    progress.step();
    EXPECT_EQ(host.progress.value, 13);
    progress.end();
}

}  // namespace
