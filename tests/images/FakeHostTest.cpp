// The fake host itself: binding, call recording, unmodelled entries and failures.
#include "tests/support/FakeHost.h"

#include <gtest/gtest.h>

#include "sdk/HostCalls.h"

TEST(FakeHost, BindsItsTablesAndRestoresThePreviousOnes) {
    // Taken by value before the fake exists, so the loop can compare every table pointer with what
    // was bound earlier.
    const HostTableSet before = hostTables();
    {
        // The fake lives only inside this block. Its end puts the previous tables back, so the
        // comparison has to come after the closing brace.
        FakeHost host;
        EXPECT_NE(hostTables()[HostTable::PDFEditRead], nullptr);
        EXPECT_EQ(ASAtomFromString("Lab"), host.atom("Lab"));
    }
    for (int t = 0; t < static_cast<int>(HostTable::Count); ++t) {
        EXPECT_EQ(hostTables().tables[t], before.tables[t]);
    }
}

TEST(FakeHost, RecordsCallsInOrder) {
    FakeHost host;
    PDEContent content = host.addContent({host.addOther(kPDEPath)});
    EXPECT_EQ(PDEContentGetNumElems(content), 1);
    EXPECT_EQ(PDEObjectGetType(PDEContentGetElem(content, 0)), kPDEPath);
    // The list is compared whole, so it also shows that building content through the fake leaves
    // no record.
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"PDEContentGetNumElems", "PDEContentGetElem",
                                                      "PDEObjectGetType"}));
    host.clearCalls();
    EXPECT_FALSE(host.called("PDEObjectGetType"));
}

TEST(FakeHost, UnmodelledEntriesRecordAndRaise) {
    FakeHost host;
    try {
        PDDocGetNumPages(nullptr);
        // Reached only if the call returns normally; an exception of another type also fails the
        // test, since only ASException is caught.
        FAIL() << "expected ASException";
    } catch (const ASException& e) {
        EXPECT_EQ(e.code(), kASErrNoSuchEntry);
    }
    EXPECT_TRUE(host.called("PDDocGetNumPages"));
}

TEST(FakeHost, FailOnRaisesAfterRecording) {
    FakeHost host;
    host.failOn("ASAtomFromString");
    EXPECT_THROW(ASAtomFromString("x"), ASException);
    EXPECT_EQ(host.count("ASAtomFromString"), 1);
}

namespace {
// Must keep the signature of PDDocGetNumPages: the cast hides a mismatch, and calling through the
// wrong function type is undefined.
ASInt32 fixedPageCount(PDDoc) {
    return 7;
}
}  // namespace

TEST(FakeHost, SetEntryReplacesAProcedure) {
    FakeHost host;
    host.setEntry(HostTable::PDModel, PDDocGetNumPagesSEL,
                  reinterpret_cast<HFTEntry>(&fixedPageCount));
    EXPECT_EQ(PDDocGetNumPages(nullptr), 7);
}

TEST(FakeHost, StreamsDeliverTheReportedLengthAtMost) {
    FakeHost host;
    // Six bytes are stored but four reported, so a read of eight must stop after the byte 4.
    PDEImage image = host.addImage(
        {.attrs = fakeImageAttrs(4, 1, 8), .data = {1, 2, 3, 4, 5, 6}, .dataLength = 4});
    EXPECT_EQ(PDEImageGetDataLen(image), 4u);
    ASStm stm = PDEImageGetDataStm(image, 0);
    EXPECT_EQ(host.openStreams(), 1);
    char buffer[8] = {};
    EXPECT_EQ(ASStmRead(buffer, 1, 8, stm), 4u);
    EXPECT_EQ(buffer[3], 4);
    ASStmClose(stm);
    EXPECT_EQ(host.openStreams(), 0);
    // Reading a closed stream raises instead of returning 0 as an exhausted stream would.
    EXPECT_THROW(ASStmRead(buffer, 1, 1, stm), ASException);
}
