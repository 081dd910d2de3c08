// The real plug-in driven through the host's loader under hosts of different kinds.
#include <gtest/gtest.h>

#include <string>

#include "viewer/host/HostApp.h"
#include "viewer/loader/PluginLoader.h"

namespace {

using viewer::HostApp;
using viewer::HostConfig;
using viewer::PluginLoader;
using viewer::PluginState;

// Compared for equality, so the plug-in's alert has to match to the letter.
constexpr const char kRefusal[] =
    "Orlenta plug-in works only under Adobe Acrobat version 4.0 and higher";

// One host and what the plug-in should make of it. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores. The alert has its own field because
// the state alone does not tell of it: in the cases below a refused initialisation shows one, a
// refused setup does not.
struct HostCase {
    const char* name;
    HostConfig config;
    PluginState expected;
    bool refusalAlert;
};

// Stops the echo only; alerts are still recorded, which the refusal cases depend on.
HostConfig quiet(HostConfig c) {
    c.echoAlerts = false;
    return c;
}

HostConfig withVersion(ASInt16 major, ASInt16 minor) {
    HostConfig c;
    c.versionMajor = major;
    c.versionMinor = minor;
    return quiet(c);
}

HostConfig withHandshake(ASUns32 version) {
    HostConfig c;
    c.handshakeVersion = version;
    return quiet(c);
}

// Lowers a single table to 3.0 and leaves the rest at their defaults, so a refusal can only come
// from that table.
HostConfig withTableBelow4(const char* table) {
    HostConfig c;
    c.tableVersions[table] = 0x00030000;
    return quiet(c);
}

HostConfig withoutEditing() {
    HostConfig c;
    c.canEdit = false;
    return quiet(c);
}

class Handshake : public testing::TestWithParam<HostCase> {
  protected:
    // Runs even when an ASSERT ends the test early. The plug-in is unloaded while the host still
    // exists; shutting the host down first would leave it loaded without one.
    void TearDown() override {
        loader.unloadAll();
        HostApp::shutdown();
    }
    PluginLoader loader;
};

TEST_P(Handshake, PluginReachesTheExpectedState) {
    const HostCase& c = GetParam();
    HostApp& app = HostApp::start(c.config);
    const auto& p = loader.load(ORLENTA_PLUGIN_PATH);
    EXPECT_EQ(p.state, c.expected) << p.message;

    if (c.refusalAlert) {
        ASSERT_EQ(app.alerts().size(), 1u);
        const auto& alert = app.alerts()[0];
        EXPECT_EQ(alert.iconType, 1);
        EXPECT_EQ(alert.message, kRefusal);
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
        EXPECT_TRUE(alert.beep);
    } else {
        EXPECT_TRUE(app.alerts().empty());
    }

    if (c.expected == PluginState::Running) {
        EXPECT_EQ(p.name, "KLOV:Orlenta");
        // Start-up finished (0) and about to quit (1), each once, in that order.
        ASSERT_EQ(app.notifications().size(), 2u);
        EXPECT_EQ(app.notifications()[0].selector, 0);
        EXPECT_EQ(app.notifications()[1].selector, 1);
        // The registration carries the plug-in's own extension as owner, which ties it to the
        // module that made it.
        EXPECT_EQ(app.notifications()[0].owner, p.extension);
    } else {
        // A refused plug-in stays inert: nothing registered with the host.
        EXPECT_TRUE(app.notifications().empty());
    }
}

// The versions sit on both sides of the limit: the default host and 5.1 run, 3.9 is refused
// although it is only just below 4.0. A newer handshake is accepted, an older one is not.
INSTANTIATE_TEST_SUITE_P(
    Hosts, Handshake,
    testing::Values(
        HostCase{"Host40", quiet({}), PluginState::Running, false},
        HostCase{"Host51", withVersion(5, 1), PluginState::Running, false},
        HostCase{"Host39", withVersion(3, 9), PluginState::RefusedInit, true},
        HostCase{"ViewerWithoutEditing", withoutEditing(), PluginState::RefusedInit, true},
        HostCase{"OlderHandshake", withHandshake(0x00010000), PluginState::RefusedSetup, false},
        HostCase{"NewerHandshake", withHandshake(0x00030000), PluginState::Running, false},
        HostCase{"PDSysFontOnlyBelow4", withTableBelow4("PDSysFont"), PluginState::RefusedSetup,
                 false},
        HostCase{"WinOnlyBelow4", withTableBelow4("Win"), PluginState::RefusedSetup, false}),
    [](const testing::TestParamInfo<HostCase>& info) { return info.param.name; });

TEST(HandshakeTables, SetupAcquiresTheNineTablesInOrderAt40) {
    // A host serving every table at 3.0 lets the plug-in ask for exactly one table, the first,
    // before it gives up: the order is the plug-in's, and no fallback version is tried.
    HostConfig c = quiet({});
    for (const char* t : {"AcroSupport", "Cos", "PDModel", "PDFEditWrite", "PDFEditRead",
                          "PDSysFont", "PagePDEContent", "AcroView", "Win"}) {
        c.tableVersions[t] = 0x00030000;
    }
    HostApp& app = HostApp::start(c);
    PluginLoader loader;
    EXPECT_EQ(loader.load(ORLENTA_PLUGIN_PATH).state, PluginState::RefusedSetup);
    ASAtom atom = ASAtomNull;
    // The atom table serves as the trace of what was asked for: the first name is there and the
    // second is not, so setup stopped at AcroSupport.
    EXPECT_TRUE(app.atoms().find("AcroSupport", &atom));
    EXPECT_FALSE(app.atoms().find("Cos", &atom));
    // There is no fixture to clean up here. The checks above are EXPECT, not ASSERT, so these two
    // calls are reached even when one fails.
    loader.unloadAll();
    HostApp::shutdown();
}

}  // namespace
