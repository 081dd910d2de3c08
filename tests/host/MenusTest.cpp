// The plug-in's menus in the host, its About entry, and the settings written at quit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinDialog.h"
#include "tests/support/PdfBuilder.h"
#include "viewer/host/HostApp.h"
#include "viewer/loader/PluginLoader.h"

namespace {

using viewer::HostApp;
using viewer::HostConfig;
using viewer::PluginLoader;

// Collects the titles in menu order, so a single comparison in a test checks the number, order and
// wording of the items together.
std::vector<std::string> titles(AVMenu menu) {
    std::vector<std::string> out;
    for (AVMenuItem item : menu->items) {
        out.push_back(item->title);
    }
    return out;
}

class Menus : public testing::Test {
  protected:
    // Each test calls this before anything else. The settings folder and the scripted user have to
    // be in place before the plug-in loads, and the initialize notification goes out only after
    // the plug-in has reached Running.
    void start(HostConfig config = {}) {
        config.echoAlerts = false;
        // The plug-in's settings land below this temporary folder, so a run leaves the settings of
        // whoever starts it alone. The final 1 replaces a value that is already set.
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        // Script is one object shared by the tests of the process, so steps or errors left by an
        // earlier test are cleared here.
        Script::Get().reset();
        Script::Get().setAutoAnswerMessageBoxes(true);
        ClearMessageBoxLog();
        app = &HostApp::start(config);
        ASSERT_EQ(loader.load(ORLENTA_PLUGIN_PATH).state, viewer::PluginState::Running);
        app->notify(kAVAppDidInitialize);
    }
    // Quit is announced while the plug-in is still loaded and XDG_CONFIG_HOME still points at the
    // temporary folder, because quitting writes the settings. The plug-in is unloaded before the
    // host shuts down.
    void TearDown() override {
        if (app != nullptr) {
            app->notify(kAVAppWillQuit);
        }
        loader.unloadAll();
        HostApp::shutdown();
        unsetenv("XDG_CONFIG_HOME");
        Script::Get().reset();
    }

    // Fixture members are destroyed after TearDown, so the folder is still there when quitting
    // writes into it.
    testsupport::TempDir config_;
    PluginLoader loader;
    // Points at the host that HostApp keeps and is not owned here; null until start has run, which
    // TearDown checks.
    HostApp* app = nullptr;
};

TEST_F(Menus, HostWithoutExtensionsMenuGetsOneAtTheEnd) {
    start();
    AVMenubar bar = app->menubar();
    ASSERT_FALSE(bar->menus.empty());
    AVMenu extensions = bar->menus.back();
    EXPECT_EQ(extensions->name, "Extensions");
    EXPECT_EQ(titles(extensions), std::vector<std::string>{"Orlenta"});
    AVMenu orlenta = app->findMenu("KLOV:OrlentaMenu");
    ASSERT_NE(orlenta, nullptr);
    EXPECT_EQ(extensions->items[0]->submenu, orlenta);
    EXPECT_EQ(titles(orlenta), (std::vector<std::string>{"Tool window", "Process Current File"}));
    EXPECT_EQ(orlenta->items[0]->name, "KLOV:ORAlone");
    EXPECT_EQ(orlenta->items[1]->name, "KLOV:ORProcCurFile");
}

TEST_F(Menus, HostExtensionsMenuReceivesTheItem) {
    HostConfig c;
    c.extensionsMenu = true;
    start(c);
    AVMenu extensions = app->findMenu("Extensions");
    ASSERT_NE(extensions, nullptr);
    int count = 0;
    for (AVMenu m : app->menubar()->menus) {
        // The comparison adds 1 or 0, so a second menu of the same name would make the count 2.
        count += m->name == "Extensions";
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(titles(extensions), std::vector<std::string>{"Orlenta"});
}

// The same item is asked before and after openDocument, so its state has to follow the open
// document and cannot be settled at load.
TEST_F(Menus, ProcessCurrentFileNeedsADocument) {
    start();
    EXPECT_FALSE(app->menuItemEnabled("KLOV:ORProcCurFile"));
    EXPECT_TRUE(app->menuItemEnabled("KLOV:ORAlone"));
    testsupport::PdfBuilder pdf;
    pdf.addPage("");
    testsupport::TempDir dir;
    pdf.save(dir.file("one.pdf"));
    app->openDocument(dir.file("one.pdf").string());
    EXPECT_TRUE(app->menuItemEnabled("KLOV:ORProcCurFile"));
}

TEST_F(Menus, AboutEntryGoesAmongThePluginAboutEntries) {
    start();
    AVMenuItem about = app->findMenuItem("KLOV:ORAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->title, "Orlenta");
    AVMenu aboutMenu = app->findMenuItem("AboutExtensions")->submenu;
    EXPECT_EQ(aboutMenu->items.back(), about);
    for (AVMenuItem item : app->findMenu("KLOV:OrlentaMenu")->items) {
        EXPECT_NE(item, about);
    }

    // The Escape is scripted before the command runs, since no one is there to close the dialog
    // once it opens.
    Script::Get().waitForClass(kDialogClassName).pressEscape();
    EXPECT_EQ(app->executeMenuItem("KLOV:ORAbout"), HostApp::CommandResult::Done);
    // The streamed message is evaluated only when the check fails, so front() is not reached while
    // the error list is empty.
    EXPECT_FALSE(Script::Get().failed()) << Script::Get().errors().front();
}

// A command that ends with problems hands them to the front end once, after the command; one
// that has none, or one run inside another, does not.
void recordTwoProblems(void*) {
    // Pages are numbered from zero here and from one in the log, so 1 and 3 are handed on as 2 and
    // 4.
    HostApp::instance().pageProblem(1, "its content cannot be read");
    HostApp::instance().pageProblem(3, "its content cannot be read");
}
void runNested(void*) {
    HostApp::instance().executeMenuItem("Test:Problems");
}
void doNothing(void*) {}

TEST_F(Menus, ACommandWithProblemsHandsThemOnWhenItEnds) {
    start();
    AVMenu menu = app->findMenu("KLOV:OrlentaMenu");
    ASSERT_NE(menu, nullptr);
    struct Probe {
        const char* name;
        void (*proc)(void*);
    };
    for (Probe p : {Probe{"Test:Problems", &recordTwoProblems}, Probe{"Test:Nested", &runNested},
                    Probe{"Test:Quiet", &doNothing}}) {
        AVMenuItem item = app->newMenuItem(p.name, p.name, nullptr, 0);
        item->execute = app->newCallback(0, reinterpret_cast<ASProc>(p.proc));
        menu->items.push_back(item);
    }
    std::vector<std::vector<int>> handed;
    // The page numbers are copied out because the log is emptied when the next command begins.
    app->setCommandProblemsSink([&](const viewer::ProblemLog& log) {
        std::vector<int> pages;
        for (const auto& problem : log.problems()) {
            pages.push_back(problem.page);
        }
        handed.push_back(pages);
    });
    EXPECT_EQ(app->executeMenuItem("Test:Problems"), HostApp::CommandResult::Done);
    EXPECT_EQ(app->executeMenuItem("Test:Quiet"), HostApp::CommandResult::Done);
    EXPECT_EQ(app->executeMenuItem("Test:Nested"), HostApp::CommandResult::Done);
    // One list comes from Test:Problems and one from Test:Nested. A third would mean that the
    // inner command had handed on its problems as well, and an empty one that Test:Quiet had
    // reported.
    EXPECT_EQ(handed, (std::vector<std::vector<int>>{{2, 4}, {2, 4}}));
    // The sink refers to a local of this test, and TearDown still notifies the host after that
    // local is gone.
    app->setCommandProblemsSink(nullptr);
}

// With no submenu for About entries the plug-in adds no entry and shows a message box instead. The
// automatic answers set in start keep that box from waiting for a user.
TEST_F(Menus, NoAboutSubmenuShowsNull) {
    HostConfig c;
    c.aboutExtensionsMenu = false;
    start(c);
    EXPECT_EQ(app->findMenuItem("KLOV:ORAbout"), nullptr);
    ASSERT_FALSE(MessageBoxLog().empty());
    EXPECT_EQ(MessageBoxLog().back().text, "NULL");
}

TEST_F(Menus, QuittingWritesTheSettings) {
    start();
    auto file = config_.path() / "Orlenta" / "Orlenta.dat";
    EXPECT_FALSE(std::filesystem::exists(file));
    app->notify(kAVAppWillQuit);
    // file_size throws when the file is missing, so a quit that writes nothing fails here too.
    // TearDown announces quit a second time, after this check.
    EXPECT_EQ(std::filesystem::file_size(file), 257u);
}

}  // namespace
