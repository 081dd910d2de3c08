// The entry point answers the host's handshake version before any host table exists.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "sdk/Handshake.h"

namespace {

// The static loads the module on the first call and keeps it open, so the returned pointer stays
// valid from test to test. The result is null when loading or the symbol lookup fails, which
// callers check before calling.
PlugInMainProc plugInMain() {
    static void* module = dlopen(ORLENTA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    return module ? reinterpret_cast<PlugInMainProc>(dlsym(module, kPlugInMainName)) : nullptr;
}

struct VersionCase {
    ASUns32 offered;
    ASUns32 answered;
};

class PlugInMainVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(PlugInMainVersion, AnswersTheSmallerVersion) {
    PlugInMainProc main = plugInMain();
    ASSERT_NE(main, nullptr);
    // The outputs start as zero and null, so what is checked below must have been written by the
    // call.
    ASUns32 answered = 0;
    PISetupSDKProc setup = nullptr;
    PIWindowsData windows{};
    EXPECT_EQ(main(GetParam().offered, &answered, &setup, &windows), kASTrue);
    EXPECT_EQ(answered, GetParam().answered);
    EXPECT_NE(setup, nullptr);
}

// The answer is the offer capped at 0x00020000. The offer 0xFFFFFFFF also shows that the
// comparison is unsigned: read as signed it would be -1 and count as the smaller.
INSTANTIATE_TEST_SUITE_P(Versions, PlugInMainVersion,
                         testing::Values(VersionCase{0x00010000, 0x00010000},
                                         VersionCase{0x00020000, 0x00020000},
                                         VersionCase{0x00030000, 0x00020000},
                                         VersionCase{0xFFFFFFFF, 0x00020000}));

TEST(PlugInSetup, RefusesOtherHandshakeVersionsWithoutCallingTheHost) {
    PlugInMainProc main = plugInMain();
    ASSERT_NE(main, nullptr);
    ASUns32 answered = 0;
    PISetupSDKProc setup = nullptr;
    PIWindowsData windows{};
    main(0x00010000, &answered, &setup, &windows);
    ASSERT_NE(setup, nullptr);
    // No Core table at all: a setup that touched the host would crash here.
    PISDKData_V0200 data{0x00010000, nullptr, nullptr, nullptr};
    EXPECT_EQ(setup(0x00010000, &data), kASFalse);
    // The call names 0x00020000 while the record still says 0x00010000, so this is refused
    // although the entry point itself answers 0x00020000.
    PISDKData_V0200 mismatched{0x00010000, nullptr, nullptr, nullptr};
    EXPECT_EQ(setup(0x00020000, &mismatched), kASFalse);
    EXPECT_EQ(data.handshakeCallback, nullptr);
}

}  // namespace
